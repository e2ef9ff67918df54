-- Sort processes (the stages a job's equipment goes through), the per-job process flow, and
-- the job time cards.

CREATE TABLE sortprocess (
  sortprocess_id ID,
  company_id INTEGER NOT NULL,
  sortprocess_name CITEXT(50) NOT NULL,
  sortorder INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ix_sortprocess_company ON sortprocess (company_id, sortorder);

-- The sort processes an employee works in (an employee without rows sees all of the company's).
CREATE TABLE sortprocess_respperson (
  sortprocess_respperson_id ID,
  company_id INTEGER NOT NULL,
  sortprocess_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL
);
CREATE INDEX ix_sortprocess_respperson_person ON sortprocess_respperson (respperson_id);

-- Where each job stands: one row per job (jobnumber is the job's vehicleschedule_id).
CREATE TABLE process_flow (
  process_flow_id ID,
  company_id INTEGER NOT NULL,
  jobnumber INTEGER NOT NULL,
  customer_id INTEGER,
  date_in DATE,
  sortprocess CITEXT(50),
  sorttier CITEXT(20),
  priority CITEXT(10),
  status CITEXT(35),
  datacert CITEXT(25),
  senttoitroom CITEXT(3),
  dismantle CITEXT(3),
  readytobill CITEXT(3),
  jobnotes TEXT,
  closed VARCHAR(1) NOT NULL DEFAULT 'N',
  respperson_id INTEGER,
  updated_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_process_flow_company_job ON process_flow (company_id, jobnumber);

-- jobnumber is the vehicleschedule_id of the job worked on.
CREATE TABLE job_timecard (
  timecard_id ID,
  company_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  roles_id INTEGER,
  jobnumber INTEGER,
  work_date DATE,
  time_in TIMESTAMP,
  time_out TIMESTAMP,
  total_hrs NUMERIC(8,2)
);
CREATE INDEX ix_job_timecard_person ON job_timecard (respperson_id, work_date);
CREATE INDEX ix_job_timecard_company_job ON job_timecard (company_id, jobnumber);
