-- Accounting: the chart of accounts (types, categories, sub-categories, accounts), payment terms
-- and vouchers with their postings.
--
-- Money columns are NUMERIC(14,2); the procedures compute in integer cents and hand amounts over
-- as decimal text, so nothing passes through binary floating point on the way in.

-- The four account types every company shares.
CREATE TABLE coatypes (
  coatypes_id ID,
  name CITEXT(11) NOT NULL,
  abbreviation VARCHAR(1) NOT NULL
);
INSERT INTO coatypes (name, abbreviation) VALUES ('Asset', 'A');
INSERT INTO coatypes (name, abbreviation) VALUES ('Liability', 'L');
INSERT INTO coatypes (name, abbreviation) VALUES ('Income', 'I');
INSERT INTO coatypes (name, abbreviation) VALUES ('Expense', 'E');

-- Categories under an account type (account_type is the type's letter).
CREATE TABLE account_category (
  account_category_id ID,
  account_type VARCHAR(1) NOT NULL,
  account_category CITEXT(70) NOT NULL,
  sclocation_id INTEGER,
  company_id INTEGER NOT NULL
);
CREATE INDEX ix_account_category_company ON account_category (company_id, account_type);

CREATE TABLE account_subcategory (
  account_subcategory_id ID,
  account_category_id INTEGER NOT NULL,
  account_subcategory CITEXT(50) NOT NULL,
  sclocation_id INTEGER,
  company_id INTEGER NOT NULL
);
CREATE INDEX ix_account_subcategory_company ON account_subcategory (company_id, account_category_id);

-- An account. opbaltype is "C" (credit) or "D" (debit); the three flags are "Y" or "N":
-- salesaccountforims marks the accounts a sale may be credited to, taxaccount the account sales
-- tax is credited to, discountaccount the account discounts given are debited to.
CREATE TABLE chartofaccounts (
  chartofaccounts_id ID,
  company_id INTEGER NOT NULL,
  account_type VARCHAR(1) NOT NULL,
  account_category_id INTEGER NOT NULL,
  account_subcategory_id INTEGER,
  account_description CITEXT(100) NOT NULL,
  detailed_description TEXT,
  opbal NUMERIC(14,2) NOT NULL DEFAULT 0,
  opbaltype VARCHAR(1) NOT NULL DEFAULT 'D',
  opbalmonth INTEGER,
  opbalyear INTEGER,
  salesaccountforims VARCHAR(1) NOT NULL DEFAULT 'N',
  taxaccount VARCHAR(1) NOT NULL DEFAULT 'N',
  discountaccount VARCHAR(1) NOT NULL DEFAULT 'N',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_chartofaccounts_company ON chartofaccounts (company_id);

CREATE TABLE account_invoice_paymentterms (
  invoice_paymentterms_id ID,
  company_id INTEGER NOT NULL,
  terms_description CITEXT(50) NOT NULL,
  days INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_account_paymentterms_company ON account_invoice_paymentterms (company_id);

-- A voucher: "AR" sales, "AP" purchases. The number counts per company and code; the unique
-- index makes two vouchers with one number impossible.
CREATE TABLE account_transaction (
  account_transaction_id ID,
  company_id INTEGER NOT NULL,
  transaction_code VARCHAR(2) NOT NULL,
  voucher_no INTEGER NOT NULL,
  trandate TIMESTAMP NOT NULL,
  chartofaccounts_id INTEGER NOT NULL,
  sclocation_id INTEGER,
  customer_id INTEGER,
  invoice_paymentterms_id INTEGER,
  qty INTEGER NOT NULL DEFAULT 0,
  price NUMERIC(14,2) NOT NULL DEFAULT 0,
  amount NUMERIC(14,2) NOT NULL DEFAULT 0,
  applytax VARCHAR(1),
  taxamount NUMERIC(14,2) NOT NULL DEFAULT 0,
  disctype VARCHAR(1),
  discvalue NUMERIC(14,2) NOT NULL DEFAULT 0,
  discamount NUMERIC(14,2) NOT NULL DEFAULT 0,
  netamount NUMERIC(14,2) NOT NULL DEFAULT 0,
  remarks TEXT,
  guid VARCHAR(38),
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX ux_account_transaction_voucher ON account_transaction (company_id, transaction_code, voucher_no);
CREATE INDEX ix_account_transaction_date ON account_transaction (company_id, transaction_code, trandate);

-- The lines a voucher posts; a voucher's debits equal its credits.
CREATE TABLE account_posting (
  account_posting_id ID,
  account_transaction_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  chartofaccounts_id INTEGER NOT NULL,
  debit NUMERIC(14,2) NOT NULL DEFAULT 0,
  credit NUMERIC(14,2) NOT NULL DEFAULT 0
);
CREATE INDEX ix_account_posting_transaction ON account_posting (account_transaction_id);
CREATE INDEX ix_account_posting_account ON account_posting (company_id, chartofaccounts_id);
