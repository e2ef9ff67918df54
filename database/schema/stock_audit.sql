-- Auditing by weight: a weighed batch (the parent item) is broken into child items, and what is
-- left of its weight when the audit is finished is booked as one residual item into the company's
-- audit-scrap pool (settings.audit_scrap_item_barcode, a compounded item). Single pieces are later
-- taken out of the pool again.
--
-- Runs after stock.sql and core.sql (files apply in name order), so it may extend their tables.

-- The item a child was audited out of: for a child of a batch the batch, for a piece taken out
-- of the pool the pool item. The parent's audited weight is the sum of its children's weights
-- (compounds excepted: their members are children too).
ALTER TABLE item ADD COLUMN parent_item_id INTEGER;
-- 'Y' on a piece taken out of the pool by a withdrawal of one template's weight, 'N' on a piece
-- added from the pool as a single item.
ALTER TABLE item ADD COLUMN specialitem VARCHAR(1);
CREATE INDEX ix_item_parent ON item (parent_item_id);

-- The compounded template whose item a template's pieces are gathered into when several of them
-- are audited at once (a pallet of drives, a lot of phones).
ALTER TABLE itemtemplate ADD COLUMN linked_compound_id INTEGER;

-- The template a company books an audit's residual weight under.
ALTER TABLE settings ADD COLUMN audit_residual_itemtemplate_id INTEGER;

-- Children staged for an audit before it is finished, grouped by the audit's batch GUID. Finishing
-- turns them into items.
CREATE TABLE temp_audititem (
  temp_audititem_id ID,
  company_id INTEGER NOT NULL,
  guid CITEXT(50) NOT NULL,
  parent_item_id INTEGER NOT NULL,
  category_id INTEGER NOT NULL,
  subcategory_id INTEGER NOT NULL,
  itemtemplate_id INTEGER NOT NULL,
  item_name CITEXT(150),
  item_description TEXT,
  weight DOUBLE PRECISION NOT NULL,
  uom CITEXT(20),
  sc_sublocation_id INTEGER,
  respperson_id INTEGER,
  piececount INTEGER NOT NULL DEFAULT 1,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_temp_audititem_guid ON temp_audititem (company_id, guid);
CREATE INDEX ix_temp_audititem_parent ON temp_audititem (company_id, parent_item_id);
