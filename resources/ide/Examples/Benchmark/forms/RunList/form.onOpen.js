// Every run, the latest first.
form.list.show(database.runs.orderBy("startedAt", "desc"));
form.countLabel.value = database.runs.count() + " runs";
