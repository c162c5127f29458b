// Every payment, the latest first.
form.list.show(database.payments.orderBy("receivedOn", "desc"));
form.countLabel.value = language.text("{count} payments", { count: database.payments.count() });
