// Runs when the user quits. Return false to keep the application open,
// for example when something has not been saved yet.
return true;