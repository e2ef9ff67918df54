-- What the company's data-wiping stations report: drives wiped in container mode, hosts processed
-- in laptop mode and the drives wiped in laptop mode. The stations write these rows; the program
-- only reads them. Job numbers are the events' ids (vehicleschedule_id).

CREATE TABLE blanksweep_status (
  blanksweep_status_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL DEFAULT 0,
  respperson_id INTEGER NOT NULL DEFAULT 0,
  jobnumber INTEGER NOT NULL DEFAULT 0,
  percent_complete INTEGER NOT NULL DEFAULT 0,
  disk_serial VARCHAR(60),
  manufacturer CITEXT(60),
  health VARCHAR(20),
  disk_size VARCHAR(20),
  sector_errors INTEGER NOT NULL DEFAULT 0,
  model CITEXT(60),
  wipe_method VARCHAR(40),
  host_serial VARCHAR(60),
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  status VARCHAR(30),
  logical_sector_size INTEGER,
  physical_sector_size INTEGER,
  bs VARCHAR(20),
  dh VARCHAR(20),
  elapsed_time VARCHAR(20),
  smart_failure VARCHAR(20),
  firmware VARCHAR(30),
  rotation_rate VARCHAR(20),
  ata_version VARCHAR(30),
  sata_version VARCHAR(30),
  temperature VARCHAR(10),
  remaining_life VARCHAR(10),
  write_speed_mbps VARCHAR(10),
  mode VARCHAR(20)
);
CREATE INDEX ix_blanksweep_status_company_job ON blanksweep_status (company_id, jobnumber);

-- Boolean settings and test results are 1 / 0.
CREATE TABLE blanksweep_laptop_status (
  blanksweep_laptop_status_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL DEFAULT 0,
  respperson_id INTEGER NOT NULL DEFAULT 0,
  jobnumber INTEGER NOT NULL DEFAULT 0,
  progress INTEGER NOT NULL DEFAULT 0,
  stagedata VARCHAR(40),
  host_serial VARCHAR(60),
  host_type VARCHAR(30),
  host_model CITEXT(60),
  start_time TIMESTAMP,
  end_time TIMESTAMP,
  duration VARCHAR(20),
  year_of_manufacture VARCHAR(10),
  num_of_drives INTEGER NOT NULL DEFAULT 0,
  status VARCHAR(30),
  fullmemorytest INTEGER NOT NULL DEFAULT 0,
  fullcputest INTEGER NOT NULL DEFAULT 0,
  datawipe INTEGER NOT NULL DEFAULT 0,
  keyboardtest INTEGER NOT NULL DEFAULT 0,
  displaytest INTEGER NOT NULL DEFAULT 0,
  job_unplug INTEGER NOT NULL DEFAULT 0,
  skipwipe INTEGER NOT NULL DEFAULT 0,
  leavehost INTEGER NOT NULL DEFAULT 0,
  container INTEGER NOT NULL DEFAULT 0,
  shred INTEGER NOT NULL DEFAULT 0,
  srm_method INTEGER NOT NULL DEFAULT 0,
  blanksweep_method INTEGER NOT NULL DEFAULT 0,
  motherboard INTEGER NOT NULL DEFAULT 0,
  ram_memory INTEGER NOT NULL DEFAULT 0,
  processor INTEGER NOT NULL DEFAULT 0,
  graphic_cards INTEGER NOT NULL DEFAULT 0,
  sound_card INTEGER NOT NULL DEFAULT 0,
  battery_present INTEGER NOT NULL DEFAULT 0,
  wifi_card INTEGER NOT NULL DEFAULT 0,
  rgb_display_test INTEGER NOT NULL DEFAULT 0,
  keyboard_test INTEGER NOT NULL DEFAULT 0,
  speaker_test INTEGER NOT NULL DEFAULT 0,
  logged_in_user VARCHAR(60),
  testint INTEGER
);
CREATE INDEX ix_blanksweep_laptop_status_company_job ON blanksweep_laptop_status (company_id, jobnumber);

CREATE TABLE datawipe (
  datawipe_id ID,
  company_id INTEGER NOT NULL,
  customer_id INTEGER NOT NULL DEFAULT 0,
  jobno INTEGER NOT NULL DEFAULT 0,
  serialno VARCHAR(60),
  manufacturer CITEXT(60),
  badsectors INTEGER NOT NULL DEFAULT 0,
  wipe_method VARCHAR(40),
  host_barcode VARCHAR(20),
  addedon TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_datawipe_company_job ON datawipe (company_id, jobno);
