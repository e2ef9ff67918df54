-- Item templates as the Template Viewer edits them, the default contents of a composite
-- template, and the favourite templates of an employee's vault with its name and sharing.
--
-- Runs after stock.sql, stock_actions.sql, stock_import.sql and stock_intake.sql (files apply in
-- name order), so it extends their tables; stock_import.sql already gives templates their
-- description, processing cost, dimensions and incoming/outgoing marks.

-- The values a template carries beyond those. includeinaccounting is T or F; salesuom is the
-- salesuom row the template sells in.
ALTER TABLE itemtemplate ADD COLUMN ebay_value NUMERIC(12,2);
ALTER TABLE itemtemplate ADD COLUMN tareuom CITEXT(20);
ALTER TABLE itemtemplate ADD COLUMN salesuom INTEGER;
ALTER TABLE itemtemplate ADD COLUMN tech_cut DOUBLE PRECISION;
ALTER TABLE itemtemplate ADD COLUMN includeinaccounting VARCHAR(1) NOT NULL DEFAULT 'F';
ALTER TABLE itemtemplate ADD COLUMN account_type VARCHAR(1) NOT NULL DEFAULT 'I';
ALTER TABLE itemtemplate ADD COLUMN covered VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE itemtemplate ADD COLUMN included VARCHAR(1) NOT NULL DEFAULT 'N';

-- What a composite template holds by default: one row per contained template.
CREATE TABLE itemtemplate_default_contents (
  itemtemplate_default_contents_id ID,
  company_id INTEGER NOT NULL,
  itemtemplate_id INTEGER NOT NULL,
  contained_itemtemplate_id INTEGER NOT NULL
);
CREATE INDEX ix_itemtemplate_default_contents ON itemtemplate_default_contents (itemtemplate_id);

-- A vault has the name its employee gave it; shared is y when the other employees of the company
-- may open it. Every row of one employee carries the same name and flag.
ALTER TABLE template_vault ADD COLUMN vault_name CITEXT(40);
ALTER TABLE template_vault ADD COLUMN shared CITEXT(1) NOT NULL DEFAULT 'N';
CREATE INDEX ix_template_vault_company_shared ON template_vault (company_id, shared);

-- An item booked from the vault in audit mode points at the audited item through
-- item.parent_item_id (see stock_audit.sql), as the audit's own children do.
