-- The organisation tree of the recycling dashboard: customer groups (distribution hubs) of a
-- location and the customers in each group. A group's customers are found by the group's name
-- within the company.

CREATE TABLE custgroup (
  custgroup_id ID,
  company_id INTEGER NOT NULL,
  sclocation_id INTEGER NOT NULL,
  custgroup_name CITEXT(50) NOT NULL
);
CREATE INDEX ix_custgroup_company_location ON custgroup (company_id, sclocation_id);

CREATE TABLE customer_group_link (
  customer_group_link_id ID,
  company_id INTEGER NOT NULL,
  custgroup_id INTEGER NOT NULL,
  custgroup_name CITEXT(50) NOT NULL,
  customer_id INTEGER NOT NULL
);
CREATE INDEX ix_customer_group_link_name ON customer_group_link (company_id, custgroup_name);

-- The dashboard sums a company's items by the day they were added.
CREATE INDEX ix_item_company_added ON item (company_id, stockadded_on);
