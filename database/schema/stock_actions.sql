-- What Maintain Stock's actions write beside the register: the batches its bulk actions stage
-- under a GUID for the dialog that consumes them, the processes an item template can be sent
-- to, the warehouse positions a scanned position barcode stands for, an employee's favourite
-- templates, and one report row per item of its deductions and tests.
--
-- Every staging table carries the company that staged the row: a consumer reads a batch only
-- with its own company, so a GUID of another tenant lists nothing.

-- Items staged for a sale (read by Sell Stock) or for adding to an existing compound.
CREATE TABLE unigui_sales_info (
  sales_info_id ID,
  guid VARCHAR(50) NOT NULL,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  item_barcode CITEXT(20) NOT NULL,
  respperson_id INTEGER,
  -- Y when the row is a member staged with its compound.
  member_of_compound VARCHAR(1) NOT NULL DEFAULT 'N',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
-- The batch's rows; an item is staged once per batch.
CREATE UNIQUE INDEX ux_unigui_sales_info_guid ON unigui_sales_info (guid, company_id, item_id);

-- Items staged for a move (Move Stock), for a new compound (Compound Items) and for an online
-- store listing. kind: M move, C compound, W store listing.
CREATE TABLE item_batch_temp (
  item_batch_temp_id ID,
  guid VARCHAR(50) NOT NULL,
  company_id INTEGER NOT NULL,
  kind VARCHAR(1) NOT NULL,
  item_id INTEGER NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX ux_item_batch_temp_guid ON item_batch_temp (guid, company_id, kind, item_id);

-- The processes items of a template can be sent to, and the items sent.
CREATE TABLE process_header (
  process_header_id ID,
  company_id INTEGER NOT NULL,
  itemtemplate_id INTEGER NOT NULL,
  process_name CITEXT(40) NOT NULL
);
CREATE INDEX ix_process_header_template ON process_header (itemtemplate_id);

CREATE TABLE process_item (
  process_item_id ID,
  company_id INTEGER NOT NULL,
  process_header_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_process_item_item ON process_item (item_id);

-- A position barcode (11 to 15 characters, scanned from a shelf label) and the place it names.
CREATE TABLE rackdetails (
  rackdetails_id ID,
  company_id INTEGER NOT NULL,
  positional_barcode CITEXT(15) NOT NULL,
  sclocation_id INTEGER NOT NULL,
  sc_sublocation_id INTEGER,
  rack_name CITEXT(30),
  rowposition CITEXT(15),
  cellno INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_rackdetails_barcode ON rackdetails (company_id, positional_barcode);

-- An employee's favourite templates.
CREATE TABLE template_vault (
  template_vault_id ID,
  company_id INTEGER NOT NULL,
  itemtemplate_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL
);
CREATE INDEX ix_template_vault_person ON template_vault (respperson_id);

-- One row per item: its deductions and test results as text, for the customer reports.
CREATE TABLE customized_item_report_data (
  customized_item_report_data_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  deductions TEXT,
  manual_tests TEXT,
  automated_tests TEXT,
  updated_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_customized_item_report_item ON customized_item_report_data (item_id);

-- Who scrapped or deleted an item.
ALTER TABLE item ADD COLUMN scrappedby INTEGER;
ALTER TABLE item ADD COLUMN deletedby INTEGER;

-- The serial number the automated tests read from the device, to compare with the register's.
ALTER TABLE brevane_testresults ADD COLUMN serial_number CITEXT(50);
