-- Where a location is, for the route map's start point and centre.
ALTER TABLE sclocation ADD COLUMN latitude DOUBLE PRECISION;
ALTER TABLE sclocation ADD COLUMN longitude DOUBLE PRECISION;

-- The pickup order of a route on one day, when staff changed it on the route map: one row per
-- customer of the route, numbered 1..n. Days without rows follow the route's own order.
CREATE TABLE vehicleschedule_pickup_order (
  vehicleschedule_pickup_order_id ID,
  company_id INTEGER NOT NULL,
  route_name CITEXT(100) NOT NULL,
  schdate DATE NOT NULL,
  customer_id INTEGER NOT NULL,
  pickup_order INTEGER NOT NULL
);
CREATE UNIQUE INDEX ux_vehicleschedule_pickup_order_day
  ON vehicleschedule_pickup_order (company_id, route_name, schdate, customer_id);
