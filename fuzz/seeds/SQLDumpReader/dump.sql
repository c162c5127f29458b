-- Customers
BEGIN TRANSACTION;
PRAGMA foreign_keys=OFF;
CREATE TABLE "Customers" ("id" TEXT PRIMARY KEY, "name" TEXT, "age" INTEGER, "score" REAL, "photo" BLOB);
INSERT INTO "Customers" ("id", "name", "age", "score", "photo") VALUES ('a1', 'O''Brien; "x"', 42, -1.5e3, X'89504E47');
INSERT INTO Customers VALUES ('a2', NULL, 0, 0.0, x'');
/* block
comment */ INSERT INTO `Customers` ("id","name") VALUES ('a3', 'multi
line');
COMMIT;
