form.countLabel.value = language.text("{count} payments", { count: database.payments.count() });
