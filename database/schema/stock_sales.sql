-- What a sale's staged rows carry while Sell Stock prices them: the buyer, the price and how it
-- was set ("Each" or "LBS", by weight), the tax percentage, and the amounts worked out from
-- them (salevalue before tax, taxamount, totalvalue with tax).
ALTER TABLE unigui_sales_info ADD COLUMN customer_id INTEGER;
ALTER TABLE unigui_sales_info ADD COLUMN price NUMERIC(14,2) NOT NULL DEFAULT 0;
ALTER TABLE unigui_sales_info ADD COLUMN uom VARCHAR(10) NOT NULL DEFAULT 'Each';
ALTER TABLE unigui_sales_info ADD COLUMN taxpercentage DOUBLE PRECISION NOT NULL DEFAULT 0;
ALTER TABLE unigui_sales_info ADD COLUMN salevalue NUMERIC(14,2) NOT NULL DEFAULT 0;
ALTER TABLE unigui_sales_info ADD COLUMN taxamount NUMERIC(14,2) NOT NULL DEFAULT 0;
ALTER TABLE unigui_sales_info ADD COLUMN totalvalue NUMERIC(14,2) NOT NULL DEFAULT 0;

-- The customer a sold item went to. The item's customer_id stays the customer it came from.
ALTER TABLE item ADD COLUMN soldto_customer_id INTEGER;
