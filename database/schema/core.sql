-- Tenants, locations, employees, roles, sessions and per-company settings.
--
-- Written once for both backends; schema.cpp maps the tokens ID (identity key), CITEXT and
-- CITEXT(n) (text compared ignoring case) and BLOB per backend. Names stay unquoted so that
-- PostgreSQL folds them to lower case and the mixed-case spellings of the queries all match.
-- Every tenant table carries company_id.

CREATE TABLE company (
  company_id ID,
  company_name CITEXT(100) NOT NULL,
  company_address CITEXT(200),
  company_city CITEXT(60),
  company_state CITEXT(30),
  company_zip VARCHAR(15),
  company_phone VARCHAR(25),
  company_email CITEXT(100),
  active VARCHAR(1) NOT NULL DEFAULT 'Y',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);

-- A warehouse location. totalcolumns/totalrows/warehouse_levels size the stored plan.
CREATE TABLE sclocation (
  sclocation_id ID,
  company_id INTEGER NOT NULL,
  sclocation_name CITEXT(100) NOT NULL,
  sclocation_address CITEXT(200),
  sclocation_city CITEXT(60),
  sclocation_state CITEXT(30),
  sclocation_zip VARCHAR(15),
  downstream VARCHAR(1) NOT NULL DEFAULT 'N',
  totalcolumns INTEGER,
  totalrows INTEGER,
  warehouse_levels INTEGER,
  warehouse_json_data TEXT
);
CREATE INDEX ix_sclocation_company ON sclocation (company_id);

CREATE TABLE sc_sublocation (
  sc_sublocation_id ID,
  company_id INTEGER NOT NULL,
  sclocation_id INTEGER NOT NULL,
  sublocation_name CITEXT(50) NOT NULL
);
CREATE INDEX ix_sc_sublocation_location ON sc_sublocation (sclocation_id);

-- An employee. passwor holds an Argon2id hash (see passwords.h); location is the employee's
-- sclocation_id. emp_id is 'Active' for employees who may log in.
CREATE TABLE respperson (
  respperson_id ID,
  company_id INTEGER NOT NULL,
  respperson_name CITEXT(100) NOT NULL,
  e_sal VARCHAR(10),
  e_first CITEXT(30),
  e_last CITEXT(30),
  e_email CITEXT(100),
  passwor TEXT,
  e_mobile VARCHAR(22),
  e_rights INTEGER,
  respperson_rights INTEGER NOT NULL DEFAULT 0,
  restricted_item_access VARCHAR(1) NOT NULL DEFAULT 'N',
  emp_id CITEXT(20) NOT NULL DEFAULT 'Active',
  location INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_respperson_email ON respperson (e_email);
CREATE INDEX ix_respperson_company ON respperson (company_id);

-- Roles of a company: the name, and a longer description of the work.
CREATE TABLE roles (
  roles_id ID,
  company_id INTEGER NOT NULL,
  role_name CITEXT(50) NOT NULL,
  role_desc TEXT
);
CREATE INDEX ix_roles_company ON roles (company_id);

-- Roles held by an employee; role_desc repeats the role's name because the forms read it here.
CREATE TABLE employees_role (
  employees_role_id ID,
  company_id INTEGER NOT NULL,
  roles_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  role_desc CITEXT(50)
);
CREATE INDEX ix_employees_role_person ON employees_role (respperson_id);

-- Hand-over of a user logged in by the companion application: a browser session that starts
-- with ?guid=<guid> takes over this employee.
CREATE TABLE unigui_usersession (
  unigui_usersession_id ID,
  guid CITEXT(50) NOT NULL,
  username CITEXT(100),
  passwor TEXT,
  company_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  sclocation_id INTEGER,
  e_first CITEXT(30),
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_usersession_guid ON unigui_usersession (guid);

CREATE TABLE settings (
  settings_id ID,
  company_id INTEGER NOT NULL,
  audit_scrap_item_barcode CITEXT(20),
  templatesalevalue VARCHAR(1) DEFAULT 'N',
  quicksalecustomerid INTEGER,
  r2values VARCHAR(1) DEFAULT 'N',
  jobnomandatory VARCHAR(1) DEFAULT 'N',
  showunreceivedjobs VARCHAR(1) DEFAULT 'N',
  multiple_asset_tags VARCHAR(1) DEFAULT 'N',
  selectjobno VARCHAR(1) DEFAULT 'N',
  leave_harddrive VARCHAR(1) DEFAULT 'N',
  group_sales_item VARCHAR(1) DEFAULT 'N',
  hostbcmandatory VARCHAR(1) DEFAULT 'N',
  use_accounts VARCHAR(1) DEFAULT 'N',
  event_report_show_all_location VARCHAR(1) DEFAULT 'N',
  autocreatetemplate VARCHAR(1) DEFAULT 'N',
  originlocationindeduction VARCHAR(1) DEFAULT 'N',
  barcode_reprint VARCHAR(1) DEFAULT 'N',
  quick_report VARCHAR(1) DEFAULT 'N',
  carrier VARCHAR(1) DEFAULT 'N',
  assettag VARCHAR(1) DEFAULT 'N',
  fastpages VARCHAR(1) DEFAULT 'N',
  cremailid CITEXT(100),
  webenqmail CITEXT(100),
  -- The chartofaccounts row a company's sales are receivable on.
  receivable_account_id INTEGER
);
CREATE INDEX ix_settings_company ON settings (company_id);

-- Stock register filters, stored under the batch GUID that the listing is called with.
-- company_id is filled by the listing's own writer where it knows it.
CREATE TABLE unigui_wherecondition (
  unigui_wherecondition_id ID,
  guid CITEXT(50) NOT NULL,
  wherecond TEXT,
  company_id INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_wherecondition_guid ON unigui_wherecondition (guid);

-- Saved report definitions of the report viewer.
CREATE TABLE reportmanager (
  pk_guid CITEXT(50) PRIMARY KEY,
  company_id INTEGER NOT NULL,
  respperson_id INTEGER,
  sclocation_id INTEGER,
  title CITEXT(100),
  sql TEXT,
  itemaccessrestriction VARCHAR(1) DEFAULT 'N'
);
CREATE INDEX ix_reportmanager_company ON reportmanager (company_id);

-- Which schema and demo data a database was built with.
CREATE TABLE zorv_schema_info (
  schema_hash VARCHAR(40) NOT NULL,
  demo_version VARCHAR(20),
  applied_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
