// Once a minute, so that payments booked elsewhere show up here.
form.variable.showFigures();
