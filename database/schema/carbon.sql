-- Carbon footprint calculations of item templates: four scenario estimates (kg CO2e per unit of
-- measure) with the AI's explanations. A template may have several; the newest counts.
CREATE TABLE carbon_calculation (
  carbon_calculation_id ID,
  company_id INTEGER NOT NULL,
  itemtemplate_id INTEGER NOT NULL,
  uom VARCHAR(10),
  description CITEXT(100),
  highval DOUBLE PRECISION,
  medval DOUBLE PRECISION,
  lowval DOUBLE PRECISION,
  recycleval DOUBLE PRECISION,
  highval_calc TEXT,
  midval_calc TEXT,
  lowval_calc TEXT,
  recycleval_calc TEXT,
  created_on TIMESTAMP DEFAULT CURRENT_TIMESTAMP,
  carbon_footprint DOUBLE PRECISION
);
CREATE INDEX ix_carbon_calculation_company_template ON carbon_calculation (company_id, itemtemplate_id);
