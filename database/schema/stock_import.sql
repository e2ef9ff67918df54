-- Importing a customer's workbook: the tables made from uploaded sheets, and what a template
-- created by an import row keeps.
--
-- Runs after stock.sql and stock_intake.sql (files apply in name order), so it may extend their
-- tables.

-- Every import table a company made. An import table lives under a name of its own that holds
-- the company (two companies importing "stock.xlsx" never share one), and only a table listed
-- here for the company is ever dropped by a later import of the same name.
CREATE TABLE import_tables (
  import_tables_id ID,
  company_id INTEGER NOT NULL,
  table_name CITEXT(50) NOT NULL,
  physical_name VARCHAR(63) NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX ux_import_tables_company_name ON import_tables (company_id, table_name);

-- Template values an import row fills in beyond the intake's defaults; worksheet_field_name is
-- the sheet's name for the template, so that later imports of the same sheet find it.
ALTER TABLE itemtemplate ADD COLUMN processing_cost DOUBLE PRECISION;
ALTER TABLE itemtemplate ADD COLUMN dimensions CITEXT(50);
ALTER TABLE itemtemplate ADD COLUMN categorydet_desc TEXT;
ALTER TABLE itemtemplate ADD COLUMN incoming VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE itemtemplate ADD COLUMN outgoing VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE itemtemplate ADD COLUMN worksheet_field_name CITEXT(100);
