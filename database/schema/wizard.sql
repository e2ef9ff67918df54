-- The category set wizard: the instruction texts shown on its tabs, and what it keeps on the
-- catalogue rows it makes and fills in.
--
-- Runs after stock*.sql (files apply in name order), so it may extend their tables.

-- Instruction texts (HTML) of the wizard's tabs: 1 the start, 2 templates, 3 filling in
-- missing values, 4 metadata. Only the company's administrator (employee role 1) edits them.
CREATE TABLE wizard (
  wizard_id ID,
  company_id INTEGER NOT NULL,
  created_by INTEGER,
  instructions1 TEXT,
  instructions2 TEXT,
  instructions3 TEXT,
  instructions4 TEXT,
  sclocation_id INTEGER
);
CREATE INDEX ix_wizard_company ON wizard (company_id);

-- wizard = 'Y' on a category, subcategory or template the wizard created; "Start Over" removes
-- only those (and never a template that has items).
ALTER TABLE category ADD COLUMN wizard VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE subcategory ADD COLUMN wizard VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE itemtemplate ADD COLUMN wizard VARCHAR(1) NOT NULL DEFAULT 'N';

-- The compound template (category_type 'R') a template's items are linked into. (The tare's unit
-- and the sales unit the bulk update fills in come with templates.sql.)
ALTER TABLE itemtemplate ADD COLUMN linkcompound_itemtemplate_id INTEGER;

-- The wizard's metadata tab keeps a company's vehicles, sort levels and roles per location.
ALTER TABLE vehicle ADD COLUMN vehicle_type VARCHAR(1);
ALTER TABLE vehicle ADD COLUMN vehicle_capacity INTEGER;
ALTER TABLE vehicle ADD COLUMN vehicle_perdaytrip INTEGER;
ALTER TABLE vehicle ADD COLUMN vehicle_status VARCHAR(1);
ALTER TABLE vehicle ADD COLUMN sclocation_id INTEGER;
ALTER TABLE vehicle ADD COLUMN milage INTEGER;
ALTER TABLE vehicle ADD COLUMN milagedate TIMESTAMP;
ALTER TABLE roles ADD COLUMN respperson_id INTEGER;
ALTER TABLE roles ADD COLUMN internal_cost NUMERIC(12,2);
ALTER TABLE roles ADD COLUMN billing_cost NUMERIC(12,2);
ALTER TABLE roles ADD COLUMN sclocation_id INTEGER;
ALTER TABLE roles ADD COLUMN categoryset_id INTEGER;
