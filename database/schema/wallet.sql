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
