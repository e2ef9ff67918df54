-- Catalogue (categories, subcategories, item templates) and the stock register (item) with the
-- small tables its listing reads: compounds, deductions, test results, units and grades.
--
-- Item type letters (item.item_type, itemtemplate.category_type): S simple, C composite,
-- R compounded, P placeholder, A assay, V service. item.stock_item_flag: Y in stock, S sold,
-- D scrapped, N unavailable.

CREATE TABLE category (
  category_id ID,
  company_id INTEGER NOT NULL,
  category_name CITEXT(100) NOT NULL,
  active VARCHAR(1) NOT NULL DEFAULT 'Y'
);
CREATE INDEX ix_category_company ON category (company_id, category_name);

CREATE TABLE subcategory (
  subcategory_id ID,
  company_id INTEGER NOT NULL,
  category_id INTEGER NOT NULL,
  subcategory_name CITEXT(100) NOT NULL
);
CREATE INDEX ix_subcategory_category ON subcategory (category_id);
CREATE INDEX ix_subcategory_company ON subcategory (company_id, subcategory_name);

-- defaultactivity: R sell, S scrap, E evaluate.
CREATE TABLE itemtemplate (
  itemtemplate_id ID,
  company_id INTEGER NOT NULL,
  category_id INTEGER NOT NULL,
  subcategory_id INTEGER NOT NULL,
  itemtemplate_name CITEXT(150) NOT NULL,
  category_type VARCHAR(1) NOT NULL DEFAULT 'S',
  defaultactivity VARCHAR(1) DEFAULT 'E',
  autocreated VARCHAR(1) NOT NULL DEFAULT 'N',
  voidmark_template VARCHAR(1) DEFAULT 'N',
  templateonthefly VARCHAR(1) NOT NULL DEFAULT 'N',
  manufacturer CITEXT(100),
  part_number CITEXT(50),
  mmid CITEXT(50),
  weight DOUBLE PRECISION,
  uom CITEXT(20),
  target_value NUMERIC(12,2),
  carbon_footprint DOUBLE PRECISION,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_itemtemplate_subcategory ON itemtemplate (subcategory_id);
CREATE INDEX ix_itemtemplate_company ON itemtemplate (company_id, itemtemplate_name);

-- Units a company weighs and sells in.
CREATE TABLE salesuom (
  uom_id ID,
  company_id INTEGER NOT NULL,
  uom_name CITEXT(20) NOT NULL
);
CREATE INDEX ix_salesuom_company ON salesuom (company_id);

-- Grades and R2 texts are the same for every company.
CREATE TABLE grade (
  grade_id ID,
  grade_abbreviation CITEXT(5) NOT NULL,
  grade_description CITEXT(100)
);

-- r2type: V verbiage, P product functionality, C cosmetic, S data sanitization.
CREATE TABLE unigui_r2_values (
  r2values_id ID,
  r2description CITEXT(200) NOT NULL,
  r2type VARCHAR(1) NOT NULL
);

-- One row per piece of equipment in the register. sclocation_id is where the item was booked in
-- (origin), sclocation_id2 where it is stored now. Sold/destroyed dates are set by the sale and
-- scrap actions; deleted = 'Y' hides a soft-deleted item. jobnumber is the vehicleschedule_id of
-- the job the item came in with.
CREATE TABLE item (
  item_id ID,
  company_id INTEGER NOT NULL,
  item_barcode CITEXT(20) NOT NULL,
  item_name CITEXT(150),
  serial_number CITEXT(50),
  item_description TEXT,
  category_id INTEGER,
  subcategory_id INTEGER,
  itemtemplate_id INTEGER,
  item_type VARCHAR(1) NOT NULL DEFAULT 'S',
  stock_item_flag VARCHAR(1) NOT NULL DEFAULT 'Y',
  sclocation_id INTEGER,
  sclocation_id2 INTEGER,
  sc_sublocation_id INTEGER,
  cellno INTEGER NOT NULL DEFAULT 0,
  rack_name CITEXT(30),
  rackposition CITEXT(15),
  rowposition CITEXT(15),
  respperson_id INTEGER,
  customer_id INTEGER,
  jobnumber INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  stockadded_on DATE,
  solddate DATE,
  destroydate DATE,
  weight DOUBLE PRECISION,
  uom CITEXT(20),
  salesuom CITEXT(20),
  tareweight DOUBLE PRECISION,
  tareweightuom CITEXT(20),
  target_value NUMERIC(12,2),
  internal_value NUMERIC(12,2),
  ebay_value NUMERIC(12,2),
  purchaseprice NUMERIC(12,2),
  soldamount NUMERIC(12,2),
  salestatus CITEXT(20),
  ebay_listing_no CITEXT(30),
  bol CITEXT(50),
  carbon_footprint DOUBLE PRECISION,
  asset_tag CITEXT(50),
  asset_tag1 CITEXT(50),
  asset_tag2 CITEXT(50),
  asset_tag3 CITEXT(50),
  grade_abbreviation CITEXT(5),
  r2v3verbage TEXT,
  r2cosmeticdescription TEXT,
  r2productfunctionality TEXT,
  datasanitizationstatus CITEXT(100),
  datawipe VARCHAR(1) NOT NULL DEFAULT 'N',
  resalescrap VARCHAR(1),
  manufacturer CITEXT(100),
  mmid CITEXT(50),
  part_number CITEXT(50),
  deleted VARCHAR(1) NOT NULL DEFAULT 'N'
);
-- What the stock register filters on: status within a company with the date ranges, barcode,
-- serial and job number; the warehouse plan looks items up by location and cell. The first one
-- also holds the type and deleted mark, so that the register's count reads no item rows; the
-- company's items newest first give the listing's first page without sorting the register.
CREATE INDEX ix_item_company_flag_added ON item (company_id, stock_item_flag, stockadded_on, item_type, deleted);
CREATE INDEX ix_item_company_item ON item (company_id, item_id);
CREATE INDEX ix_item_company_sold ON item (company_id, solddate);
CREATE INDEX ix_item_company_destroyed ON item (company_id, destroydate);
CREATE INDEX ix_item_barcode ON item (item_barcode);
CREATE INDEX ix_item_company_serial ON item (company_id, serial_number);
CREATE INDEX ix_item_company_job ON item (company_id, jobnumber);
CREATE INDEX ix_item_location_cell ON item (sclocation_id, cellno);
-- The hub's productivity figures count each employee's items of a period.
CREATE INDEX ix_item_company_person_added ON item (company_id, respperson_id, stockadded_on);

-- Members of a compounded item: item_id is the compound, item_id2 the member.
CREATE TABLE compounditem (
  compounditem_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  item_id2 INTEGER NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_compounditem_compound ON compounditem (item_id);
CREATE INDEX ix_compounditem_member ON compounditem (item_id2);

-- Deductions (faults that lower an item's value) a company records per subcategory, and the
-- ones recorded on items.
CREATE TABLE deduction_description (
  deduction_description_id ID,
  company_id INTEGER NOT NULL,
  category_id INTEGER,
  subcategory_id INTEGER,
  deduction_description CITEXT(100) NOT NULL
);
CREATE INDEX ix_deduction_description_subcat ON deduction_description (company_id, subcategory_id);

CREATE TABLE item_deductions (
  item_deductions_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  deduction_description_id INTEGER NOT NULL,
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_item_deductions_item ON item_deductions (item_id);

-- Manual test conditions per subcategory and their results on items.
CREATE TABLE testconditions (
  testconditions_id ID,
  company_id INTEGER NOT NULL,
  category_id INTEGER,
  subcategory_id INTEGER,
  testcondition CITEXT(100) NOT NULL,
  key_functionality CITEXT(3) DEFAULT 'No',
  required_to_resale CITEXT(3) DEFAULT 'No'
);
CREATE INDEX ix_testconditions_subcat ON testconditions (company_id, subcategory_id);

CREATE TABLE manual_testresults (
  manual_testresults_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  testconditions_id INTEGER NOT NULL,
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_manual_testresults_item ON manual_testresults (item_id);

-- Results of the automated diagnostics run on an item, per component.
CREATE TABLE brevane_testresults (
  brevane_testresults_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  component_name CITEXT(100),
  result CITEXT(30),
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_brevane_testresults_item ON brevane_testresults (item_id);
