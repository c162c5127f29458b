// Runs at every start on the computer that owns the data: the single-user application,
// the server, and the development environment's own development database. It never runs
// on a client.
//
// Write each fix once, give it a name and wrap it in event.once. The name is written into
// the database when the fix has run, so it never runs twice. Renaming a fix makes it run
// again, because the name is what is written down. Name fixes after the version they
// belong to and what they do.
//
// A transaction already surrounds this whole script: do not open one of your own with
// database.transaction. Throwing abandons everything: the thrown sentence is what the
// person reads, everything written is rolled back, and the next start tries again.
//
// A fix needs no data model change. event.fromVersion and event.toVersion still tell
// between which data model versions the structure migration moved.
//
// event.once("2.1 fill display names", function () {
//     for (const customer of database.customers.all()) {
//         customer.displayName = customer.firstName + " " + customer.lastName;
//         customer.save();
//     }
// });
//
// event.once("2.2 every order has a customer", function () {
//     if (database.orders.where("customer", "isEmpty").count() > 0)
//         throw new Error("Some orders have no customer. Give each one a customer, then start again.");
// });

