// The session record: who is logged in, on which database, and the small values one form hands
// to the next. One per session, held by the session module; forms read it through UniMainModule().
#pragma once

#include <memory>
#include <string>
#include <vector>

struct TFUserRecord {
  std::string FirstName;
  std::string FullName;
  std::string FormToShow;
  std::string DataSetWeight;
  std::string StartItem;
  std::string GuidOut;
  std::string CompoundBarcode;
  std::string WalletKey;
  std::string Database;          // "Zorv" (production), "Demo" (sandbox), empty after a hand-over
  std::string Guid;
  std::string ParentName;
  std::string CurrentBarcode;
  std::string UserName;
  std::string RestrictedItem;    // "N": unrestricted
  std::string CoinbaseAPIKey;
  std::string CoinbaseAPISecret;
  std::string WalletAddress;
  int RespID = 0;
  int TotalWeight = 0;
  int IssueCount = 0;
  int loginRole = 0;
  int TemplateID = 0;
  int Companyid = 0;
  int CurrentCust = 0;
  int SClocation = 0;
  int rights = 0;
  int itemid = 0;
  int WalletID = 0;
  // Created at session start, freed before the session module goes; null outside that span.
  std::unique_ptr<std::vector<std::string>> SortProgress;
  bool LoggedIn = false;
  bool CustAdd = false;
  bool CustEdit = false;
  bool ShowCellType = false;
  bool NonZORV = false;
  int logintype = 0;
};
