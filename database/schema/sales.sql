-- Sales: a finalised sale of a staged batch, one line per item sold. Sell Stock's finalising
-- writes them; Returns finds sold items through the lines and ties an RMA to the sale.
CREATE TABLE sales (
  sales_id ID,
  company_id INTEGER NOT NULL,
  -- The buying customer.
  customer_id INTEGER NOT NULL,
  -- The employee who sold.
  respperson_id INTEGER,
  sales_date DATE NOT NULL,
  -- The staging batch the sale was made from; a batch is sold once.
  guid VARCHAR(50),
  -- The buyer's invoice row written with the sale (invoice.invoice_id), when one was made.
  invoice_id INTEGER,
  totalvalue NUMERIC(14,2) NOT NULL DEFAULT 0,
  totaltax NUMERIC(14,2) NOT NULL DEFAULT 0
);
CREATE INDEX ix_sales_company_date ON sales (company_id, sales_date);
CREATE INDEX ix_sales_customer ON sales (company_id, customer_id);

CREATE TABLE salestr (
  salestr_id ID,
  sales_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  -- Price of the line (before tax) and its tax.
  salestr_value NUMERIC(14,2) NOT NULL DEFAULT 0,
  salestr_tax NUMERIC(14,2) NOT NULL DEFAULT 0,
  -- "Each" or "LBS": how the price was set.
  uom VARCHAR(10)
);
CREATE INDEX ix_salestr_sales ON salestr (sales_id);
CREATE INDEX ix_salestr_item ON salestr (company_id, item_id);
