-- Returns of sold items: a return authorisation (RMA) per returned sale line, its reason, the
-- employee who authorised it and the location it came back to; its line holds the item, the
-- notes taken while evaluating it and what was found on receipt.
CREATE TABLE purchasereturns (
  prid ID,
  company_id INTEGER NOT NULL,
  -- "RMA" and seven digits: fits every field that carries the number.
  rmanumber VARCHAR(10),
  rmadate DATE NOT NULL,
  sclocation_id INTEGER,
  respperson_id INTEGER,
  sales_id INTEGER NOT NULL,
  customer_id INTEGER,
  reason_return CITEXT(60) NOT NULL,
  -- O open (the item is on its way back), R received.
  status VARCHAR(1) NOT NULL DEFAULT 'O',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX ux_purchasereturns_rmanumber ON purchasereturns (company_id, rmanumber);
CREATE INDEX ix_purchasereturns_location ON purchasereturns (sclocation_id, reason_return);

CREATE TABLE purchasereturnstr (
  purchasereturnstr_id ID,
  prid INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  salestr_id INTEGER,
  notes TEXT,
  -- G received good (back in stock); empty while the item is awaited.
  result VARCHAR(1),
  receiveddate DATE
);
CREATE INDEX ix_purchasereturnstr_prid ON purchasereturnstr (prid);
CREATE INDEX ix_purchasereturnstr_item ON purchasereturnstr (company_id, item_id);
