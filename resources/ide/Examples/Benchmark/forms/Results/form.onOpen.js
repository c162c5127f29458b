// The measurements in the order they run, under how many the last run saw move.
form.list.show(database.measurements.orderBy("position"));
const last = database.runs.orderBy("startedAt", "desc").first();
const measured = database.measurements.count();
form.countLabel.value = last ? last.moved + " of " + measured + " moved" : measured + " measurements";
