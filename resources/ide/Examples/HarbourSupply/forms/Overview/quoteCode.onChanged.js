// The manager's code lets a discount go past 10 %. In this example the code is 2468; a
// real shop keeps it out of its scripts, for instance with security.storeSecret.
form.variable.managerApproved = String(form.quoteCode.value || "") === "2468";
form.variable.showQuote();
