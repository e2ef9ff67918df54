-- Incidents the staff of a tenant report about the system, their progress and the work done on
-- them. The three code tables (severity, type, scope) are the same for every company.

CREATE TABLE issueseverity (
  issueseverity_id ID,
  issueseverity_name CITEXT(20) NOT NULL,
  issueseverity_description CITEXT(100)
);

CREATE TABLE issuetype (
  issuetype_id ID,
  issuetype_name CITEXT(20) NOT NULL,
  issuetype_description CITEXT(100)
);

CREATE TABLE issuescope (
  issuescope_id ID,
  scope_name CITEXT(20) NOT NULL,
  scope_description CITEXT(100)
);

-- ticketstatus is 'Open' until the incident is closed ('Closed'); status is the latest word on
-- it ('Open', 'Waiting for Customer', ...).
CREATE TABLE issues (
  issues_id ID,
  company_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  reported_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  issueseverity_id INTEGER,
  issuetype_id INTEGER,
  issuescope_id INTEGER,
  issuedescription TEXT,
  ticketstatus VARCHAR(6) NOT NULL DEFAULT 'Open',
  status CITEXT(35)
);
CREATE INDEX ix_issues_company_reported ON issues (company_id, reported_on);

-- One row per issue: the progress flags ('Y'/'N') with their times and the two comment logs.
CREATE TABLE incident_detail (
  incident_detail_id ID,
  company_id INTEGER NOT NULL,
  issues_id INTEGER NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  task_assigned VARCHAR(1) NOT NULL DEFAULT 'N',
  issue_duplicated VARCHAR(1) NOT NULL DEFAULT 'N',
  time_duplicated TIMESTAMP,
  programming_fix VARCHAR(1) NOT NULL DEFAULT 'N',
  time_fixed TIMESTAMP,
  fix_completed VARCHAR(1) NOT NULL DEFAULT 'N',
  fix_completed_time TIMESTAMP,
  closedby INTEGER,
  time_closed TIMESTAMP,
  brindlwork_comments TEXT,
  customer_comments TEXT
);
CREATE UNIQUE INDEX ix_incident_detail_issue ON incident_detail (issues_id);

-- Work started on an issue (programming or user support).
CREATE TABLE issues_labour (
  issues_labour_id ID,
  company_id INTEGER NOT NULL,
  issues_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  issuetype_id INTEGER,
  work_type CITEXT(15) NOT NULL,
  started_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_issues_labour_issue ON issues_labour (issues_id);
