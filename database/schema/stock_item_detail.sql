-- What Item Detail edits on an item besides the register's columns: the customer's own order
-- reference and a quick-sale price.
ALTER TABLE item ADD COLUMN customer_order_no CITEXT(50);
ALTER TABLE item ADD COLUMN sale_value NUMERIC(12,2);
