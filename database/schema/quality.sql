-- Checklists (audits and inspections) and the corrective and preventive actions (CAPAs) that
-- their findings raise.

CREATE TABLE checklist (
  checklist_id ID,
  company_id INTEGER NOT NULL,
  checklist_name CITEXT(100) NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_checklist_company ON checklist (company_id);

-- The *resp columns hold respperson_id values; statementoffinding and the other long texts are
-- HTML written by the notes editor.
CREATE TABLE capa (
  capa_id ID,
  company_id INTEGER NOT NULL,
  capa_date DATE,
  checklist_id INTEGER,
  capa_title CITEXT(100),
  auditor CITEXT(60),
  typeofaudit CITEXT(30),
  statementoffinding TEXT,
  objectiveevidence TEXT,
  correction TEXT,
  correctionresp INTEGER,
  correctiondate DATE,
  rootcause TEXT,
  correctiveaction TEXT,
  correctiveresp INTEGER,
  correctioneffectivedate DATE,
  actionitems VARCHAR(1),
  completedresp INTEGER,
  completeddate DATE,
  approvedresp INTEGER,
  approveddate DATE,
  verifieddate DATE,
  verifiedresp INTEGER,
  verified TEXT,
  closed VARCHAR(1) NOT NULL DEFAULT 'N'
);
CREATE INDEX ix_capa_company ON capa (company_id);
