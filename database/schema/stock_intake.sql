-- Booking stock in: the template defaults an intake copies, label layouts and container tares a
-- company keeps, the label batches an intake returns, and the batches staged before an intake
-- (serial numbers, test conditions, deductions) that the intake consumes.
--
-- Runs after stock.sql and customers.sql (files apply in name order), so it may extend their
-- tables.

-- Template defaults copied into an intake. defaultactivity (stock.sql) is the template's
-- R sell / S scrap / E evaluate letter.
ALTER TABLE itemtemplate ADD COLUMN bclayout_id INTEGER;
ALTER TABLE itemtemplate ADD COLUMN tareweight DOUBLE PRECISION;
ALTER TABLE itemtemplate ADD COLUMN internal_value_each NUMERIC(12,2);
ALTER TABLE itemtemplate ADD COLUMN r2v3verbage TEXT;
ALTER TABLE itemtemplate ADD COLUMN r2productfunctionality TEXT;
ALTER TABLE itemtemplate ADD COLUMN r2cosmeticdescription TEXT;
ALTER TABLE itemtemplate ADD COLUMN datasanitizationstatus CITEXT(100);

-- The location a customer's equipment normally arrives at (origin of its intakes).
ALTER TABLE customer ADD COLUMN sclocation_id INTEGER;

-- What an intake records beyond the register's columns: the purchase order it arrived on, the
-- number of pieces in a bulk item, the label layout, the compound template chosen for it and
-- whether it stays out of the mass balance.
ALTER TABLE item ADD COLUMN porequest_id INTEGER;
ALTER TABLE item ADD COLUMN piececount INTEGER;
ALTER TABLE item ADD COLUMN bclayout_id INTEGER;
ALTER TABLE item ADD COLUMN compound_itemtemplate_id INTEGER;
ALTER TABLE item ADD COLUMN donotincludeinmassbalance VARCHAR(5) NOT NULL DEFAULT 'False';

CREATE TABLE bclayout (
  bclayout_id ID,
  company_id INTEGER NOT NULL,
  bclayout_name CITEXT(100) NOT NULL
);
CREATE INDEX ix_bclayout_company ON bclayout (company_id);

CREATE TABLE container_tare (
  container_tare_id ID,
  company_id INTEGER NOT NULL,
  container_name CITEXT(100) NOT NULL,
  tareweight DOUBLE PRECISION NOT NULL DEFAULT 0,
  tareweightuom CITEXT(20)
);
CREATE INDEX ix_container_tare_company ON container_tare (company_id);

-- The items of one intake whose labels the label page prints, under the batch GUID the intake
-- returned.
CREATE TABLE barcode_label_batch (
  barcode_label_batch_id ID,
  guid VARCHAR(50) NOT NULL,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  bclayout_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_barcode_label_batch_guid ON barcode_label_batch (guid);

-- Batches staged before an intake, keyed by GUID; the intake that receives a GUID uses its rows
-- and removes them.
CREATE TABLE serialno_temp (
  serialno_temp_id ID,
  company_id INTEGER NOT NULL,
  guid VARCHAR(50) NOT NULL,
  serialno CITEXT(50) NOT NULL
);
CREATE INDEX ix_serialno_temp_guid ON serialno_temp (guid);

CREATE TABLE testconditions_temp (
  testconditions_temp_id ID,
  company_id INTEGER NOT NULL,
  guid VARCHAR(50) NOT NULL,
  testconditions_id INTEGER NOT NULL,
  respperson_id INTEGER
);
CREATE INDEX ix_testconditions_temp_guid ON testconditions_temp (guid);

CREATE TABLE deductions_temp (
  deductions_temp_id ID,
  company_id INTEGER NOT NULL,
  guid VARCHAR(50) NOT NULL,
  deduction_description_id INTEGER NOT NULL,
  respperson_id INTEGER
);
CREATE INDEX ix_deductions_temp_guid ON deductions_temp (guid);
