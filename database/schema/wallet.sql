-- Token wallets: token users, their wallets (one HyperKey each) and the key of each wallet's
-- key file.

-- Postal and phone details of an employee, copied into a token-user registration.
ALTER TABLE respperson ADD COLUMN e_title CITEXT(50);
ALTER TABLE respperson ADD COLUMN e_add1 CITEXT(80);
ALTER TABLE respperson ADD COLUMN e_add2 CITEXT(80);
ALTER TABLE respperson ADD COLUMN e_city CITEXT(50);
ALTER TABLE respperson ADD COLUMN e_state CITEXT(30);
ALTER TABLE respperson ADD COLUMN e_zip VARCHAR(10);
ALTER TABLE respperson ADD COLUMN e_phone VARCHAR(22);

-- The locations an employee works at (one or more rows per employee).
CREATE TABLE resploc (
  resploc_id ID,
  company_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  sclocation_id INTEGER NOT NULL
);
CREATE INDEX ix_resploc_person ON resploc (respperson_id);

-- A token user. passwor holds an Argon2id hash (a plain one left by an older version is
-- re-hashed at its first login). company_id and respperson_id are 0 for a user who registered
-- without being an employee. active is 'N' until the e-mail address is validated.
CREATE TABLE cindermint_user (
  cindermint_user_id ID,
  respperson_id INTEGER NOT NULL DEFAULT 0,
  e_sal VARCHAR(10),
  e_first CITEXT(50),
  e_last CITEXT(50),
  e_title CITEXT(50),
  e_add1 CITEXT(80),
  e_add2 CITEXT(80),
  e_city CITEXT(50),
  e_state CITEXT(30),
  e_zip VARCHAR(10),
  e_mobile VARCHAR(10),
  e_phone VARCHAR(10),
  e_email CITEXT(100) NOT NULL,
  passwor TEXT,
  sc_location INTEGER NOT NULL DEFAULT 0,
  e_company CITEXT(75),
  company_id INTEGER NOT NULL DEFAULT 0,
  respperson_rights INTEGER NOT NULL DEFAULT 0,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  active VARCHAR(1) NOT NULL DEFAULT 'Y',
  guid VARCHAR(40),
  validation_code VARCHAR(40)
);
-- One account per e-mail address, whatever its case (the column ignores case).
CREATE UNIQUE INDEX ux_cindermint_user_email ON cindermint_user (e_email);
CREATE INDEX ix_cindermint_user_company ON cindermint_user (company_id);

-- A wallet belongs to a token user (cindermint_user_id) and that user's company; created_by is
-- the employee or token user who created it. hyperkey is the sum of the three group keys.
CREATE TABLE wallet (
  wallet_id ID,
  wallet_name CITEXT(50) NOT NULL,
  company_id INTEGER NOT NULL DEFAULT 0,
  created_by INTEGER NOT NULL DEFAULT 0,
  cindermint_user_id INTEGER NOT NULL,
  hyperkey VARCHAR(200),
  last_opened TIMESTAMP,
  guid VARCHAR(40),
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_wallet_owner ON wallet (cindermint_user_id);

-- The key and vector of a wallet's key file, Base64; one row per wallet. company_id is the
-- wallet's.
CREATE TABLE walletkey (
  walletkey_id ID,
  company_id INTEGER NOT NULL DEFAULT 0,
  wallet_id INTEGER NOT NULL,
  keyval VARCHAR(100) NOT NULL,
  iv VARCHAR(100) NOT NULL,
  modified_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX ux_walletkey_wallet ON walletkey (wallet_id);

-- A coin minted from recycled items (cindermint_item). status: 'W' in the wallet, 'L' listed
-- on the exchange bridge (order_id then names the bridge's sell order). accept_offers 'Yes'
-- takes offers below target_value, 'No' only full-price ones.
CREATE TABLE cindermint (
  cindermint_id ID,
  company_id INTEGER NOT NULL DEFAULT 0,
  wallet_id INTEGER NOT NULL,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  guid VARCHAR(40),
  status VARCHAR(1) NOT NULL DEFAULT 'W',
  target_value NUMERIC(14,2) NOT NULL DEFAULT 0,
  accept_offers VARCHAR(3) NOT NULL DEFAULT 'Yes',
  order_id BIGINT
);
CREATE INDEX ix_cindermint_wallet ON cindermint (wallet_id);

-- The items a coin was minted from.
CREATE TABLE cindermint_item (
  cindermint_item_id ID,
  company_id INTEGER NOT NULL,
  cindermint_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL
);
CREATE INDEX ix_cindermint_item_coin ON cindermint_item (cindermint_id);

-- A coin's items staged for the wallet's detail grid under one GUID per showing; the wallet's
-- rows go when its form closes.
CREATE TABLE unigui_tempcoindetails (
  unigui_tempcoindetails_id ID,
  company_id INTEGER NOT NULL,
  guid VARCHAR(40) NOT NULL,
  wallet_id INTEGER NOT NULL,
  cindermint_id INTEGER NOT NULL,
  item_id INTEGER,
  item_name CITEXT(150),
  item_barcode CITEXT(20),
  serial_number CITEXT(50),
  category_name CITEXT(50),
  subcategory_name CITEXT(50),
  itemtemplate_name CITEXT(100),
  stkdate DATE,
  n_company CITEXT(100),
  custname CITEXT(100),
  jobnumber INTEGER,
  respperson_name CITEXT(100),
  stock_item_flag VARCHAR(20),
  origin_location CITEXT(100),
  store_location CITEXT(100),
  item_type VARCHAR(20),
  carbon_footprint DOUBLE PRECISION,
  weight DOUBLE PRECISION,
  uom CITEXT(20),
  grade CITEXT(5),
  manualtestresults VARCHAR(1),
  automatedtestresults VARCHAR(1),
  deductions TEXT,
  scrapdate DATE,
  soldon DATE,
  soldamount NUMERIC(12,2),
  salestatus CITEXT(20),
  sublocation CITEXT(50)
);
CREATE INDEX ix_tempcoindetails_guid ON unigui_tempcoindetails (guid);
CREATE INDEX ix_tempcoindetails_wallet ON unigui_tempcoindetails (wallet_id);

-- A wallet's settings for the exchange: API key and secret, wallet key and address.
CREATE TABLE trading_settings (
  trading_settings_id ID,
  wallet_id INTEGER NOT NULL,
  company_id INTEGER NOT NULL DEFAULT 0,
  coinbase_api_key VARCHAR(100),
  coinbase_api_secret VARCHAR(100),
  wallet_key VARCHAR(100),
  coinbase_wallet_id VARCHAR(100),
  modified_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE UNIQUE INDEX ux_trading_settings_wallet ON trading_settings (wallet_id);
