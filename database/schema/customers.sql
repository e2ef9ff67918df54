-- Customers and what hangs off them: notes, jobs (vehicle schedule events), vehicles, recycle
-- lists and equipment.

CREATE TABLE customer (
  customer_id ID,
  company_id INTEGER NOT NULL,
  customer_name CITEXT(100) NOT NULL,
  customer_address CITEXT(200),
  customer_city CITEXT(60),
  customer_state CITEXT(30),
  customer_zip VARCHAR(15),
  customer_phone VARCHAR(25),
  customer_email CITEXT(100),
  contact_name CITEXT(100),
  carrier VARCHAR(1) NOT NULL DEFAULT 'N',
  active VARCHAR(1) NOT NULL DEFAULT 'Y',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_customer_company ON customer (company_id, customer_name);
-- A session reads its own company's customers in id order, however many other tenants hold.
CREATE INDEX ix_customer_company_id ON customer (company_id, customer_id);

CREATE TABLE notes (
  notes_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  note TEXT,
  respperson_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_notes_customer ON notes (customer_id);

CREATE TABLE vehicle (
  vehicle_id ID,
  company_id INTEGER NOT NULL,
  vehicle_name CITEXT(50) NOT NULL,
  vehicle_number CITEXT(25),
  active VARCHAR(1) NOT NULL DEFAULT 'Y'
);
CREATE INDEX ix_vehicle_company ON vehicle (company_id);

-- Kinds of event (pickup, drop-off, ...); the same list for every company. An event keeps the
-- kind's one-letter code.
CREATE TABLE events_pickup_type (
  events_pickup_type_id ID,
  events_pickup_type VARCHAR(1) NOT NULL,
  events_pickup_type_full_desc CITEXT(100)
);

-- An event of a customer; the events that bring equipment in are the jobs, and an event's id is
-- its job number. Items, time cards and the process flow carry that id as their job number.
CREATE TABLE vehicleschedule (
  vehicleschedule_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  vehicleschedule_pickupdelivery VARCHAR(1),   -- events_pickup_type code
  vehicle_id INTEGER,
  carrier_id INTEGER,
  sclocation_id INTEGER,
  vehicleschedule_createdby INTEGER,           -- respperson_id of the employee who scheduled it
  vehicleschedule_date DATE,
  pickup_time VARCHAR(5),                      -- HH:MM
  vehicleschedule_tripnumber VARCHAR(2),       -- the event's order in its day's trip, "" when none
  customer_order_no CITEXT(50),
  vehicleschedule_notes TEXT,
  status VARCHAR(1) NOT NULL DEFAULT 'O',
  received VARCHAR(1) NOT NULL DEFAULT 'N',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_vehicleschedule_customer ON vehicleschedule (customer_id);
CREATE INDEX ix_vehicleschedule_company_date ON vehicleschedule (company_id, vehicleschedule_date);

-- What a customer sends for recycling; downstream_processor is the sclocation_id of the
-- processor that takes it.
CREATE TABLE recyclelist (
  recyclelist_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  category_id INTEGER,
  subcategory_id INTEGER,
  itemtemplate_id INTEGER,
  imagefile TEXT,
  downstream_processor INTEGER
);
CREATE INDEX ix_recyclelist_customer ON recyclelist (customer_id);

CREATE TABLE equipment (
  equipment_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL,
  equipment_name CITEXT(100) NOT NULL,
  equipment_type CITEXT(50),
  serial_number CITEXT(50),
  quantity INTEGER DEFAULT 1,
  notes TEXT
);
CREATE INDEX ix_equipment_customer ON equipment (customer_id);
