-- Follow-up work with customers: the e-mail texts of the action catalogue, the placeholders they
-- fill from the customer and the employee, and the customers staged for a drip feed.

-- An e-mail text of the tenant: title is the subject, messagebody HTML with placeholders such as
-- [N_FIRST] (a customer field) or [E_FIRST] (an employee field).
CREATE TABLE emailtemplate (
  emailtemplate_id ID,
  company_id INTEGER NOT NULL,
  title CITEXT(150) NOT NULL,
  messagebody TEXT,
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_emailtemplate_company ON emailtemplate (company_id);

ALTER TABLE customer ADD COLUMN n_initial CITEXT(5);
ALTER TABLE customer ADD COLUMN n_status CITEXT(30);
ALTER TABLE respperson ADD COLUMN e_nick CITEXT(30);

-- A pending action a drip feed scheduled carries the feed's batch; the server's drip pass sends
-- those that are due. processed: N pending, Y done, C cancelled by another action, S being sent.
ALTER TABLE customer_actions ADD COLUMN drip_guid CITEXT(40);
CREATE INDEX ix_customer_actions_drip ON customer_actions (drip_guid, processed, actiondate);

-- Customers ticked for a drip feed, waiting under their batch until "Setup" schedules them.
CREATE TABLE drip_staging (
  drip_staging_id ID,
  company_id INTEGER NOT NULL,
  guid CITEXT(40) NOT NULL,
  customer_id INTEGER NOT NULL,
  actions_id INTEGER NOT NULL,
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_drip_staging_guid ON drip_staging (guid);
