// The trading form's action dialogs: entry masks for buy, sell, swap, transfer, deposit and
// withdraw. They act on nothing yet: no control has an event, nothing is sent or stored. A new
// one opens for every press of its button.
#pragma once

#include "platform/web/controls.h"
#include "platform/web/form.h"

// The product list of the first four dialogs.
web::ComboBox& MakeProductList(web::Form& f, const char* name);

// The buy dialog. Default member initializers run in declaration order, so its controls are made
// in the order listed, and all of them exist before the constructor body sets the estimate label's
// colour. The estimate caption starts at 0.00 and nothing here changes it.
class TUnit3 : public web::Form {
 public:
  explicit TUnit3(web::Session& s);
  web::Label& UniLabel1 = make<web::Label>("UniLabel1", "Product to Buy");
  web::ComboBox& Productcombox = MakeProductList(*this, "Productcombox");
  web::Label& UniLabel2 = make<web::Label>("UniLabel2", "Amount");
  web::Edit& Amountfield = make<web::Edit>("Amountfield");
  web::Label& Estimatelabel = make<web::Label>("Estimatelabel", "Estimated Cost: 0.00");
  web::Button& UniButton1 = make<web::Button>("UniButton1", "C&onfirm");
  web::Button& UniButton2 = make<web::Button>("UniButton2", "&Cancel");
};

// The sell dialog has the same controls as TUnit3 with sell wording. Its button captions carry no
// '&' marks.
class TUniForm2 : public web::Form {
 public:
  explicit TUniForm2(web::Session& s);
  web::Label& UniLabel1 = make<web::Label>("UniLabel1", "Product to Sell");
  web::ComboBox& Productcombox = MakeProductList(*this, "Productcombox");
  web::Label& UniLabel2 = make<web::Label>("UniLabel2", "Amount");
  web::Edit& Amountfield = make<web::Edit>("Amountfield");
  web::Label& Estimatelabel = make<web::Label>("Estimatelabel", "Estimated Cost: 0.00");
  web::Button& UniButton1 = make<web::Button>("UniButton1", "Confirm");
  web::Button& UniButton2 = make<web::Button>("UniButton2", "Cancel");
};

// The swap dialog has a product box and an amount but no estimate label. Its product box is named
// UniComboBox1, not Productcombox.
class TUniForm5 : public web::Form {
 public:
  explicit TUniForm5(web::Session& s);
  web::Label& UniLabel1 = make<web::Label>("UniLabel1", "Product to Swap");
  web::ComboBox& UniComboBox1 = MakeProductList(*this, "UniComboBox1");
  web::Label& UniLabel2 = make<web::Label>("UniLabel2", "Amount");
  web::Edit& Amountfield = make<web::Edit>("Amountfield");
  web::Button& UniButton1 = make<web::Button>("UniButton1", "Confirm");
  web::Button& UniButton2 = make<web::Button>("UniButton2", "Cancel");
};

// The transfer dialog adds a destination wallet edit, UniEdit2, whose placeholder the constructor
// sets to the edit's own name.
class TUniForm4 : public web::Form {
 public:
  explicit TUniForm4(web::Session& s);
  web::Label& UniLabel1 = make<web::Label>("UniLabel1", "Product to Transfer");
  web::ComboBox& UniComboBox1 = MakeProductList(*this, "UniComboBox1");
  web::Label& UniLabel2 = make<web::Label>("UniLabel2", "Amount");
  web::Edit& UniEdit1 = make<web::Edit>("UniEdit1");
  web::Label& UniLabel3 = make<web::Label>("UniLabel3", "To Wallet Address");
  web::Edit& UniEdit2 = make<web::Edit>("UniEdit2");
  web::Button& UniButton1 = make<web::Button>("UniButton1", "Confirm");
  web::Button& UniButton2 = make<web::Button>("UniButton2", "Cancel");
};

// The deposit dialog's method box is made with no entries, unlike the product lists of the first
// four dialogs, so there is nothing to choose from. Its confirm button is ConfirmDeposit rather
// than UniButton1.
class TUniForm6 : public web::Form {
 public:
  explicit TUniForm6(web::Session& s);
  web::Label& UniLabel1 = make<web::Label>("UniLabel1", "Payment Method");
  web::ComboBox& PaymentMethodDeposit = make<web::ComboBox>("PaymentMethodDeposit");
  web::Label& UniLabel2 = make<web::Label>("UniLabel2", "Amount");
  web::Edit& DepositAmount = make<web::Edit>("DepositAmount");
  web::Button& ConfirmDeposit = make<web::Button>("ConfirmDeposit", "Confirm");
  web::Button& UniButton2 = make<web::Button>("UniButton2", "Cancel");
};

// The withdraw dialog mirrors the deposit one. Its receiving-method box is also made without
// entries, and its placeholder is set to the box's own name.
class TUniForm7 : public web::Form {
 public:
  explicit TUniForm7(web::Session& s);
  web::Label& UniLabel1 = make<web::Label>("UniLabel1", "Receiving method");
  web::ComboBox& RecevingMethodWithdraw = make<web::ComboBox>("RecevingMethodWithdraw");
  web::Label& UniLabel2 = make<web::Label>("UniLabel2", "Amount");
  web::Edit& WithdrawAmount = make<web::Edit>("WithdrawAmount");
  web::Button& ConfirmWithdraw = make<web::Button>("ConfirmWithdraw", "Confirm");
  web::Button& UniButton2 = make<web::Button>("UniButton2", "Cancel");
};
