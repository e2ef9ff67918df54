-- What the customer workbench lists beside a customer (data-bearing devices, invoices, invoice
-- rules, likes-to-buy, actions, purchase orders, routes, interactions), what the event editor
-- offers for a job (sort levels, special instructions), and the history of job stage changes.
-- Applied after customers.sql: it also adds the columns the equipment list and the events list
-- show to tables defined there.

-- A storage device a customer hands in; jobno is the vehicleschedule_id of the job it came with.
-- method: N not processed, P pre-sanitized, W wiped, D destroyed; null when none was chosen.
-- item_id is the stock item once the device was taken into stock.
CREATE TABLE databearingdevices (
  databearing_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  jobno INTEGER,
  serialno CITEXT(50) NOT NULL,
  make CITEXT(50),
  devicetype CITEXT(50),
  host_device_id CITEXT(25),
  parent CITEXT(20),
  method VARCHAR(1),
  hddsize VARCHAR(10),
  item_id INTEGER,
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_databearingdevices_customer ON databearingdevices (company_id, customer_id);

-- Invoices of a customer; the two addresses are pages of the billing application.
CREATE TABLE invoice (
  invoice_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  invoiceno CITEXT(20) NOT NULL,
  invoicedate DATE,
  salevalue NUMERIC(12,2),
  shipped VARCHAR(1) NOT NULL DEFAULT 'N',
  shippeddate DATE,
  view_url TEXT,
  edit_url TEXT
);
CREATE INDEX ix_invoice_customer ON invoice (company_id, customer_id);

-- What goes on a customer's invoice: always_value "Add" adds the line, "Ask" asks each time.
CREATE TABLE invoicerules (
  invoicerules_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  category_id INTEGER,
  subcategory_id INTEGER,
  itemtemplate_id INTEGER,
  always_value CITEXT(3) NOT NULL DEFAULT 'Ask'
);
CREATE INDEX ix_invoicerules_customer ON invoicerules (customer_id);

-- What a customer likes to buy, with the quantity it usually takes.
CREATE TABLE custpreference (
  custpreference_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  category_id INTEGER,
  subcategory_id INTEGER,
  itemtemplate_id INTEGER,
  tentative_quantity INTEGER
);
CREATE INDEX ix_custpreference_customer ON custpreference (customer_id);

-- The tenant's catalogue of follow-up actions (calls, e-mails, meetings). a_from is the action of
-- which this one is a possible outcome; a_starts the action it starts indays days later.
CREATE TABLE actions (
  actions_id ID,
  company_id INTEGER NOT NULL,
  a_name CITEXT(50) NOT NULL,
  a_type CITEXT(40),
  a_format CITEXT(50),
  a_outputto CITEXT(20),
  a_cost INTEGER,
  a_cancells INTEGER,
  a_starts INTEGER,
  a_from INTEGER,
  a_changes CITEXT(10),
  a_timesensitive CITEXT(5),
  a_employeespec CITEXT(15),
  a_emailtemplate INTEGER,
  indays INTEGER,
  respperson_id INTEGER
);
CREATE INDEX ix_actions_company ON actions (company_id);

-- Actions applied to a customer: due on actiondate, done once processed is 'Y'.
CREATE TABLE customer_actions (
  customer_actions_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  actions_id INTEGER NOT NULL,
  actiondate DATE,
  respperson_id INTEGER,
  processed VARCHAR(1) NOT NULL DEFAULT 'N',
  processed_on TIMESTAMP,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_customer_actions_customer ON customer_actions (customer_id, processed);

-- Purchase orders and quotes (potype "PO" or "Quote") raised for a customer.
CREATE TABLE porequest (
  porequest_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  ponumber CITEXT(30) NOT NULL,
  podate DATE,
  respperson_id INTEGER,
  potype CITEXT(10),
  printpo_url TEXT
);
CREATE INDEX ix_porequest_customer ON porequest (company_id, customer_id);

-- Collection routes of a location, the customers on them, and each route's pickup rule.
CREATE TABLE routes (
  route_id ID,
  company_id INTEGER NOT NULL,
  sclocation_id INTEGER,
  route_name CITEXT(100) NOT NULL,
  vehicle_id INTEGER,
  frequency INTEGER,
  startdate DATE
);
CREATE INDEX ix_routes_company ON routes (company_id, route_name);

CREATE TABLE route_customer (
  route_customer_id ID,
  company_id INTEGER NOT NULL,
  route_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  pickup_order INTEGER
);
CREATE INDEX ix_route_customer_customer ON route_customer (customer_id);
CREATE INDEX ix_route_customer_route ON route_customer (route_id);

-- pickup_type: W weekly, M monthly, Q quarterly, Y yearly, T twice monthly, E every other month.
-- Weekdays are English day names, occurrences (dayno, qno) 1 to 5, mth a month name.
CREATE TABLE routedates (
  routedates_id ID,
  company_id INTEGER NOT NULL,
  sclocation_id INTEGER,
  route_name CITEXT(100) NOT NULL,
  pickup_type VARCHAR(1),
  dayname CITEXT(10),
  dayno INTEGER,
  qno INTEGER,
  mth CITEXT(20),
  dy CITEXT(10),
  onetimedate DATE,
  updated VARCHAR(1) NOT NULL DEFAULT 'N',
  startmonth INTEGER,
  dayno2 INTEGER,
  dayname2 CITEXT(10),
  qno2 INTEGER,
  dayno3 INTEGER,
  dayname3 CITEXT(10),
  qno3 INTEGER,
  dayno4 INTEGER,
  dayname4 CITEXT(10),
  qno4 INTEGER
);
CREATE INDEX ix_routedates_route ON routedates (company_id, route_name);

-- Contacts with a customer; url points at the record of the activity.
CREATE TABLE interactions (
  interactions_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  contactdate DATE,
  contacttype CITEXT(30),
  contactnotes TEXT,
  url TEXT,
  respperson_id INTEGER
);
CREATE INDEX ix_interactions_customer ON interactions (customer_id);

-- Sort levels a job can be given; sclocation_id null: offered at every location of the company.
CREATE TABLE sort_level (
  sort_level_id ID,
  company_id INTEGER NOT NULL,
  sclocation_id INTEGER,
  display_value CITEXT(75) NOT NULL,
  sort_level INTEGER NOT NULL DEFAULT 0,
  -- the short name a customer's sort requirement (customer.sorttype) is kept under
  sort_description CITEXT(75)
);
CREATE INDEX ix_sort_level_company ON sort_level (company_id, sort_level);

-- Special instructions a company offers for events, and those chosen for an event.
CREATE TABLE event_specialinstructions (
  event_specialinstructions_id ID,
  company_id INTEGER NOT NULL,
  event_specialinstruction CITEXT(200) NOT NULL,
  active VARCHAR(1) NOT NULL DEFAULT 'Y'
);
CREATE INDEX ix_event_specialinstructions_company ON event_specialinstructions (company_id);

CREATE TABLE vehicleschedule_specialinstructions (
  vehicleschedule_specialinstructions_id ID,
  company_id INTEGER NOT NULL,
  vehicleschedule_id INTEGER NOT NULL,
  event_specialinstructions_id INTEGER NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_vs_specialinstructions_event ON vehicleschedule_specialinstructions (vehicleschedule_id);

-- Every change of a job's sort process, with the stage it left.
CREATE TABLE process_flow_history (
  process_flow_history_id ID,
  company_id INTEGER NOT NULL,
  jobnumber INTEGER NOT NULL,
  old_sortprocess CITEXT(50),
  sortprocess CITEXT(50),
  priority CITEXT(10),
  status CITEXT(35),
  datacert CITEXT(25),
  respperson_id INTEGER,
  changed_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_process_flow_history_job ON process_flow_history (company_id, jobnumber);

-- What the equipment list shows of a piece of equipment kept at a customer.
ALTER TABLE equipment ADD COLUMN description TEXT;
ALTER TABLE equipment ADD COLUMN barcode CITEXT(30);
ALTER TABLE equipment ADD COLUMN dimensions CITEXT(50);
ALTER TABLE equipment ADD COLUMN weight DOUBLE PRECISION;
ALTER TABLE equipment ADD COLUMN cost NUMERIC(12,2);
ALTER TABLE equipment ADD COLUMN current_lat DOUBLE PRECISION;
ALTER TABLE equipment ADD COLUMN current_lon DOUBLE PRECISION;
ALTER TABLE equipment ADD COLUMN collectiondate DATE;

-- What the events list shows of an event beyond its schedule.
ALTER TABLE vehicleschedule ADD COLUMN sorttype CITEXT(75);
ALTER TABLE vehicleschedule ADD COLUMN vehicleschedule_resources CITEXT(100);
ALTER TABLE vehicleschedule ADD COLUMN privatenotes TEXT;
ALTER TABLE vehicleschedule ADD COLUMN data_cert_needed VARCHAR(1) NOT NULL DEFAULT 'N';
