-- Custom item reports: a company's report definitions, each an ordered list of item-report
-- columns. The companion application produces the report rows from them.
CREATE TABLE customreport_header (
  customreport_header_id ID,
  company_id INTEGER NOT NULL,
  custom_report_name CITEXT(75) NOT NULL,
  respperson_id INTEGER,
  sclocation_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_customreport_header_company ON customreport_header (company_id);

-- fieldname is one of the item-report columns the procedures know; sort_order runs 1..n within
-- a report.
CREATE TABLE customreport_detail (
  customreport_detail_id ID,
  customreport_header_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL,
  fieldname CITEXT(75) NOT NULL,
  sort_order INTEGER NOT NULL
);
CREATE INDEX ix_customreport_detail_header ON customreport_detail (customreport_header_id, sort_order);
