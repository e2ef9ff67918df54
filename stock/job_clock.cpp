/*
 * Runs a form's clock query for the session employee and company and reduces it to one job number:
 * that of the lowest timecard_id when several cards are open.
 */
#include "stock/job_clock.h"

#include "session/main_module.h"

void PrepareClockCheck(data::Query& check) {
  check.setSql("Select jobnumber from job_timecard where respperson_id = :respid AND company_id = :compid "
               "AND time_out is null order by timecard_id");
}

int OpenTimeCardJob(data::Query& check) {
  const auto& rec = UniMainModule().UserRecord;
  check.close();
  check.paramByName("respid").setAsInteger(rec.RespID);
  check.paramByName("compid").setAsInteger(rec.Companyid);
  check.open();
  // No row means clocked out, reported as 0.
  const int job = check.isEmpty() ? 0 : check.field("jobnumber").asInteger();
  check.close();
  return job;
}
