/*
 * Fills three wipe-tracking tables for jobs kWipeJob and kWipeJob2 of company 1 (customers 1 and
 * 2) and kOtherWipeJob of company 2 (customer 9): per-drive wipe status, per-host test status and
 * wiped-drive records. The host and datawipe tables link through the host serial: each datawipe
 * host_barcode equals a host_serial in blanksweep_laptop_status.
 */
#include "database/demo/demo_wipe.h"

#include "database/demo/bulk.h"
#include "database/demo/demo.h"

namespace db {

void loadDemoWipeReports(data::Connection& conn) {
  using demo::kOtherWipeJob, demo::kWipeJob, demo::kWipeJob2;
  // Drive rows at 100 percent carry a final status of Passed or Failed, and the rest are still
  // Wiping. Health follows sector_errors: 0 for the Good drives, 17 for the Warning one and 2048
  // for the Failed one.
  insertAll(conn, "blanksweep_status",
            {"company_id", "customer_id", "respperson_id", "jobnumber", "percent_complete", "disk_serial", "manufacturer",
             "health", "disk_size", "sector_errors", "model", "wipe_method", "host_serial", "created_on", "status",
             "logical_sector_size", "physical_sector_size", "mode"},
            {{1, 1, demo::kAdminId, kWipeJob, 100, "WD-WCC4N1234567", "Western Digital", "Good", "1 TB", 0,
              "WD10EZEX", "NIST 800-88 Purge", "HST-0001", "2026-11-02 09:15:00", "Passed", 512, 4096, "container"},
             {1, 1, demo::kAdminId, kWipeJob, 57, "S3Z9NB0K123456", "Samsung", "Good", "500 GB", 0, "860 EVO",
              "NIST 800-88 Purge", "HST-0001", "2026-11-02 09:20:00", "Wiping", 512, 512, "container"},
             {1, 1, demo::kAdminId, kWipeJob, 12, "ZA4000AB", "Seagate", "Warning", "4 TB", 17, "ST4000DM004",
              "DoD 5220.22-M", "HST-0002", "2026-11-02 09:31:00", "Wiping", 512, 4096, "container"},
             {1, 2, demo::kAdminId, kWipeJob2, 100, "Z1E0K2LM", "Toshiba", "Good", "2 TB", 0, "DT01ACA200",
              "NIST 800-88 Clear", "HST-0003", "2026-11-05 14:02:00", "Passed", 512, 4096, "container"},
             {1, 2, demo::kAdminId, kWipeJob2, 100, "HGST-9981", "HGST", "Failed", "1 TB", 2048, "HTS721010",
              "NIST 800-88 Clear", "HST-0003", "2026-11-05 14:09:00", "Failed", 512, 512, "container"},
             {2, 9, demo::kOtherAdminId, kOtherWipeJob, 80, "OTHER-DRIVE-1", "Seagate", "Good", "1 TB", 0,
              "ST1000DM010", "NIST 800-88 Purge", "OT-HOST-1", "2026-11-06 10:00:00", "Wiping", 512, 4096,
              "container"}});
  // Names every host column once. Each row below must list its values in exactly this order, with
  // the test and option flags from fullmemorytest to speaker_test given as 0 or 1.
  const std::vector<std::string> hostColumns = {
      "company_id", "customer_id", "respperson_id", "jobnumber", "progress", "stagedata", "host_serial", "host_type",
      "host_model", "start_time", "end_time", "duration", "year_of_manufacture", "num_of_drives", "status",
      "fullmemorytest", "fullcputest", "datawipe", "keyboardtest", "displaytest", "job_unplug", "skipwipe",
      "leavehost", "container", "shred", "srm_method", "blanksweep_method", "motherboard", "ram_memory", "processor",
      "graphic_cards", "sound_card", "battery_present", "wifi_card", "rgb_display_test", "keyboard_test",
      "speaker_test", "logged_in_user"};
  // Running hosts have a null end_time and an empty duration. Finished hosts have both, and the
  // duration is the span from start to end: 08:00 to 08:47 gives 00:47:00.
  insertAll(conn, "blanksweep_laptop_status", hostColumns,
            {{1, 1, demo::kAdminId, kWipeJob, 100, "Completed", "LT-5CG1234", "Laptop", "EliteBook 840 G5",
              "2026-11-02 08:00:00", "2026-11-02 08:47:00", "00:47:00", "2019", 1, "Passed", 1, 1, 1, 1, 1, 0, 0, 0, 0,
              0, 0, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, "bench1"},
             {1, 1, demo::kAdminId, kWipeJob, 35, "Wiping", "LT-PF2ABC", "Laptop", "ThinkPad T480",
              "2026-11-02 09:05:00", data::Value(), "", "2018", 2, "Running", 1, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0,
              1, 1, 1, 0, 1, 0, "bench2"},
             {1, 2, demo::kAdminId, kWipeJob2, 100, "Completed", "DT-MXL77", "Desktop", "ProDesk 600 G3",
              "2026-11-05 13:00:00", "2026-11-05 13:31:00", "00:31:00", "2017", 1, "Passed", 0, 0, 1, 0, 0, 1, 0, 0, 1,
              0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, "bench1"},
             {2, 9, demo::kOtherAdminId, kOtherWipeJob, 60, "Testing", "OT-LAPTOP-1", "Laptop", "Latitude 5420",
              "2026-11-06 09:00:00", data::Value(), "", "2021", 1, "Running", 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0,
              1, 1, 1, 1, 1, 1, "otto"}});
  // LT-PF2ABC, the host with num_of_drives 2, gets two rows here, and every other host gets one,
  // so the drive counts agree.
  insertAll(conn, "datawipe",
            {"company_id", "customer_id", "jobno", "serialno", "manufacturer", "badsectors", "wipe_method",
             "host_barcode", "addedon"},
            {{1, 1, kWipeJob, "LTD-0001", "Samsung", 0, "NIST 800-88 Purge", "LT-5CG1234", "2026-11-02 08:40:00"},
             {1, 1, kWipeJob, "LTD-0002", "Micron", 0, "NIST 800-88 Purge", "LT-PF2ABC", "2026-11-02 09:30:00"},
             {1, 1, kWipeJob, "LTD-0003", "Kingston", 3, "NIST 800-88 Purge", "LT-PF2ABC", "2026-11-02 09:40:00"},
             {1, 2, kWipeJob2, "LTD-0004", "Seagate", 0, "NIST 800-88 Clear", "DT-MXL77", "2026-11-05 13:25:00"},
             {2, 9, kOtherWipeJob, "OT-LTD-1", "Samsung", 0, "NIST 800-88 Purge", "OT-LAPTOP-1", "2026-11-06 09:40:00"}});
}

}  // namespace db
