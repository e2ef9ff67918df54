-- What a checklist (table checklist) asks: its items in order, the results each item offers, and
-- the results employees recorded when they ran it.
CREATE TABLE checklist_items (
  checklist_items_id ID,
  company_id INTEGER NOT NULL,
  checklist_id INTEGER NOT NULL,
  sort_order INTEGER NOT NULL DEFAULT 0,
  checklist_title CITEXT(100) NOT NULL,
  checklist_description CITEXT(250)
);
CREATE INDEX ix_checklist_items_checklist ON checklist_items (checklist_id);

-- The results an item offers, one row each; an item without rows takes "(no options defined)".
CREATE TABLE checklists_detail (
  checklists_detail_id ID,
  company_id INTEGER NOT NULL,
  checklist_id INTEGER NOT NULL,
  checklist_items_id INTEGER NOT NULL,
  options CITEXT(30) NOT NULL
);
CREATE INDEX ix_checklists_detail_item ON checklists_detail (checklist_items_id, checklist_id);

-- One row per answered item of a run; result holds every option ticked, joined by ";".
CREATE TABLE checklist_results (
  checklist_results_id ID,
  company_id INTEGER NOT NULL,
  checklist_id INTEGER NOT NULL,
  checklist_items_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  result TEXT NOT NULL,
  comments TEXT,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_checklist_results_company ON checklist_results (company_id, checklist_id);
