// What moved comes first, so nobody has to look for it: "faster" and "slower" sort before
// "steady" (and, in the first run, everything is "new"); within each, the running order.
form.list.show(database.measurements.orderBy("moved").orderBy("position"));
const last = database.runs.orderBy("startedAt", "desc").first();
const measured = database.measurements.count();
form.countLabel.value = last ? last.moved + " of " + measured + " moved" : measured + " measurements";
