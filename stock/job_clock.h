// The job time clock's view of the database, shared by the forms that offer the clock: which job
// the employee's open time card is on.
#pragma once

#include "platform/data/dataset.h"

// Gives a form's clock query its statement: the open time cards of an employee of a company.
void PrepareClockCheck(data::Query& check);
// The job of the session employee's open time card, 0 when clocked out (the query is left closed).
int OpenTimeCardJob(data::Query& check);
