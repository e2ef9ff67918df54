-- What Add Stock records about the job it books against: the employees who read a job's special
-- instructions, and when.
CREATE TABLE spinstructions_noted (
  spinstructions_noted_id ID,
  company_id INTEGER NOT NULL,
  jobnumber INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  noted_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_spinstructions_noted_job ON spinstructions_noted (company_id, jobnumber);
