-- What the customer workbench shows and edits of a customer beyond its name and address: the
-- contact person (n_*), how the lead came in, the internal contact (employees: an employee's
-- name) and the Y/N flags. The linked location (sclocation_id) comes with stock_intake.sql.
-- Applied after customers.sql.
ALTER TABLE customer ADD COLUMN n_sal CITEXT(10);
ALTER TABLE customer ADD COLUMN n_first CITEXT(50);
ALTER TABLE customer ADD COLUMN n_last CITEXT(50);
ALTER TABLE customer ADD COLUMN n_title CITEXT(60);
ALTER TABLE customer ADD COLUMN n_company CITEXT(100);
ALTER TABLE customer ADD COLUMN n_add1 CITEXT(100);
ALTER TABLE customer ADD COLUMN n_add2 CITEXT(100);
ALTER TABLE customer ADD COLUMN n_city CITEXT(60);
ALTER TABLE customer ADD COLUMN n_zip VARCHAR(15);
ALTER TABLE customer ADD COLUMN n_state CITEXT(30);
ALTER TABLE customer ADD COLUMN n_phone VARCHAR(25);
ALTER TABLE customer ADD COLUMN n_email CITEXT(100);
ALTER TABLE customer ADD COLUMN n_leadfrom CITEXT(60);
ALTER TABLE customer ADD COLUMN lead_from CITEXT(60);
ALTER TABLE customer ADD COLUMN mobile VARCHAR(25);
ALTER TABLE customer ADD COLUMN county CITEXT(60);
ALTER TABLE customer ADD COLUMN employees CITEXT(100);
ALTER TABLE customer ADD COLUMN supplier VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE customer ADD COLUMN manufacturer VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE customer ADD COLUMN residential VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE customer ADD COLUMN requirespickup VARCHAR(1) NOT NULL DEFAULT 'N';
-- Whether the customer is also kept as a location, and whether its jobs use electronic bills of
-- lading only.
ALTER TABLE customer ADD COLUMN addaslocation VARCHAR(1) NOT NULL DEFAULT 'N';
ALTER TABLE customer ADD COLUMN ebol VARCHAR(1) NOT NULL DEFAULT 'N';
CREATE INDEX ix_customer_company_last ON customer (company_id, n_last);

-- What Add / Edit Customer keeps beyond the workbench's fields. user3 holds the country name;
-- sorttype the sort_description of the customer's usual sort level. One plain coordinate pair
-- places the customer on maps and routes.
ALTER TABLE customer ADD COLUMN webaddress CITEXT(100);
ALTER TABLE customer ADD COLUMN payment_terms CITEXT(20);
ALTER TABLE customer ADD COLUMN pickuppriority CITEXT(10);
ALTER TABLE customer ADD COLUMN user3 CITEXT(50);
ALTER TABLE customer ADD COLUMN sorttype CITEXT(75);
ALTER TABLE customer ADD COLUMN fax VARCHAR(25);
ALTER TABLE customer ADD COLUMN sitecode CITEXT(25);
ALTER TABLE customer ADD COLUMN pickup_instruction TEXT;
ALTER TABLE customer ADD COLUMN taxrate DOUBLE PRECISION;
ALTER TABLE customer ADD COLUMN qbid INTEGER;
ALTER TABLE customer ADD COLUMN latitude DOUBLE PRECISION;
ALTER TABLE customer ADD COLUMN longitude DOUBLE PRECISION;

-- Countries and their states or regions; the same lists for every company.
CREATE TABLE country (
  country_id ID,
  country_name CITEXT(50) NOT NULL
);

CREATE TABLE states (
  states_id ID,
  country_id INTEGER NOT NULL,
  state_code CITEXT(10) NOT NULL,
  state_name CITEXT(60)
);
CREATE INDEX ix_states_country ON states (country_id);
