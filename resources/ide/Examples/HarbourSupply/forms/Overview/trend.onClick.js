forms.open("PaymentList");
