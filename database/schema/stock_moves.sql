-- Moving, compounding and unpacking stock: where an item went and under which seal, the flags a
-- compound is made with, and the contents listed for a composite item (a desktop, a server) until
-- they are taken into stock as items of their own.

-- One row per item moved: from where to where, to whom, under which truck seal, and whether the
-- move scrapped it.
CREATE TABLE itemhistory (
  itemhistory_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  itemhis_date DATE NOT NULL,
  from_sclocation_id INTEGER,
  to_sclocation_id INTEGER NOT NULL,
  respperson_id INTEGER NOT NULL,
  sealnumber CITEXT(25),
  scrapped VARCHAR(1) NOT NULL DEFAULT 'N',
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_itemhistory_item ON itemhistory (company_id, item_id);

-- The truck seal of an item's last move.
ALTER TABLE item ADD COLUMN sealnumber CITEXT(25);
-- A compound made with a pallet or a gaylord box: "Y", otherwise "F".
ALTER TABLE item ADD COLUMN pallet VARCHAR(1);
ALTER TABLE item ADD COLUMN gaylord VARCHAR(1);

-- The barcode printed on a template's parts (a content row shows it).
ALTER TABLE itemtemplate ADD COLUMN itemtemplate_barcode CITEXT(30);

-- The contents of a composite item (item_id). stock_item_id is the item a content row became when
-- it was taken into stock (a row is taken once); deleted rows are kept with who deleted them.
CREATE TABLE containeditem_for_addstock (
  containeditem_for_addstock_id ID,
  company_id INTEGER NOT NULL,
  item_id INTEGER NOT NULL,
  itemtemplate_id INTEGER NOT NULL,
  weight DOUBLE PRECISION,
  uom CITEXT(10),
  stock_item_id INTEGER,
  deleted VARCHAR(1) NOT NULL DEFAULT 'N',
  deletedby INTEGER,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP
);
CREATE INDEX ix_containeditem_item ON containeditem_for_addstock (company_id, item_id);
