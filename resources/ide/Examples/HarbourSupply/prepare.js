// Runs once when the example is made, over the sample records the generator wrote: it
// turns them into a ship chandler's books. Not part of the project.
database.transaction(() => {
    // The same numbers in every build.
    let seed = 20260826;
    const dice = () => {
        seed = (seed + 0x6D2B79F5) | 0;
        let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
        t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
    const pick = (list) => list[Math.floor(dice() * list.length)];
    const between = (low, high) => low + Math.floor(dice() * (high - low + 1));
    const days = (date, count) => new Date(new Date(date).getTime() + count * 24 * 60 * 60 * 1000);

    const countries = [
        ["Norway", "NO", "NOK", "+47", "AS", ["Bergen", "Stavanger", "Ålesund", "Tromsø"]],
        ["Denmark", "DK", "DKK", "+45", "ApS", ["Esbjerg", "Aarhus", "Frederikshavn", "Copenhagen"]],
        ["Netherlands", "NL", "EUR", "+31", "B.V.", ["Rotterdam", "Den Helder", "IJmuiden", "Vlissingen"]],
        ["Germany", "DE", "EUR", "+49", "GmbH", ["Hamburg", "Bremerhaven", "Kiel", "Rostock"]],
        ["United Kingdom", "GB", "GBP", "+44", "Ltd", ["Aberdeen", "Southampton", "Hull", "Falmouth"]],
        ["France", "FR", "EUR", "+33", "SARL", ["Le Havre", "Brest", "Marseille", "Saint-Nazaire"]],
        ["Spain", "ES", "EUR", "+34", "S.L.", ["Vigo", "Bilbao", "Algeciras", "Valencia"]],
        ["Portugal", "PT", "EUR", "+351", "Lda", ["Lisbon", "Porto", "Sines", "Aveiro"]],
        ["Italy", "IT", "EUR", "+39", "S.r.l.", ["Genoa", "Livorno", "Trieste", "Naples"]],
        ["Greece", "GR", "EUR", "+30", "S.A.", ["Piraeus", "Thessaloniki", "Patras", "Volos"]],
        ["Turkey", "TR", "TRY", "+90", "A.Ş.", ["Istanbul", "Izmir", "Mersin", "Samsun"]],
        ["Poland", "PL", "PLN", "+48", "Sp. z o.o.", ["Gdańsk", "Gdynia", "Szczecin", "Świnoujście"]],
    ];
    const firsts = ["Nordic", "Baltic", "Atlantic", "Fjord", "Harbour", "Coastal", "Polar", "Aegean", "Biscay",
        "Channel", "Tidewater", "Seaway", "Anchor", "Beacon", "Compass", "Lighthouse", "North Star", "Blue Marlin",
        "Seagull", "Pilot", "Kestrel", "Meridian"];
    const seconds = ["Shipping", "Ferries", "Tankers", "Marine", "Fisheries", "Towage", "Offshore", "Lines",
        "Carriers", "Trawlers", "Charters", "Logistics", "Salvage", "Dredging"];
    const vessels = ["Nordlys", "Sea Breeze", "Karin", "Stella Maris", "Aurora", "Polarstern", "Marianne", "Fortuna",
        "Hvaler", "Johanna", "Elbe", "Atlantis", "Santa Cruz", "Odin", "Freya", "Helga", "Albatross", "Neptun",
        "Triton", "Margarethe", "Skagen", "Kristina", "Ocean Pearl", "Gaivota", "San Telmo", "Poseidon", "Wisła"];
    const customerNotes = ["Pays on the 15th of the month.", "Delivery to the quay before 07:00, please.",
        "Ask for the chief engineer, not the bridge.", "Invoices to the agent's office, not the vessel.",
        "Prefers everything in one delivery."];

    const countryRecords = database.countries.orderBy("createdAt").all();
    countryRecords.forEach((country, index) => {
        const [name, code, currency] = countries[index % countries.length];
        country.name = name;
        country.code = code;
        country.currency = currency;
        country.save();
    });

    database.customers.orderBy("createdAt").all().forEach((customer, index) => {
        const countryIndex = index % countries.length;
        const [, , , phone, legal, cities] = countries[countryIndex];
        const trade = firsts[Math.floor(index / countries.length) % firsts.length] + " "
            + seconds[(index * 5 + countryIndex) % seconds.length];
        customer.name = trade + " " + legal;
        customer.country = countryRecords[countryIndex];
        customer.city = pick(cities);
        customer.vessel = "MV " + pick(vessels) + (dice() < 0.3 ? " " + pick(["II", "III", "IV"]) : "");
        customer.email = dice() < 0.06 ? null
            : "orders@" + trade.toLowerCase().replace(/[^a-z]/g, "") + ".example";
        customer.phone = phone + " " + between(100, 999) + " " + between(10000, 99999);
        customer.creditLimit = between(2, 24) * 2500;
        customer.active = dice() < 0.92;
        customer.notes = dice() < 0.15 ? pick(customerNotes) : null;
        customer.save();
    });

    // Category, things of it, the sizes they come in, what they cost, and who supplies them.
    const catalogue = [
        ["Rope & rigging", ["Mooring line", "Polyester rope", "Shackle", "Thimble", "Wire rope clip", "Block"],
            ["8 mm", "12 mm", "16 mm", "24 mm"], [12, 180],
            [["Hamburg Rope Works", "+49"], ["Izmir Ropes", "+90"], ["Gdańsk Steel & Chain", "+48"], ["Den Helder Anchors", "+31"]]],
        ["Deck", ["Fender", "Deck brush", "Boat hook", "Cleat", "Bollard cover", "Gangway net"],
            ["small", "medium", "large"], [8, 240],
            [["Piraeus Deck Hardware", "+30"], ["Valencia Fenders", "+34"], ["Frederikshavn Winches", "+45"],
             ["Hull Fasteners", "+44"], ["Falmouth Chandlery", "+44"]]],
        ["Engine room", ["Oil filter", "Fuel filter", "Impeller", "V-belt", "Gasket set", "Anode"],
            ["type A", "type B", "type C", "type D"], [6, 320],
            [["Kiel Engine Parts", "+49"], ["Genoa Pumps", "+39"], ["Bremerhaven Filters", "+49"], ["Trieste Valves", "+39"],
             ["Rostock Bearings", "+49"], ["Livorno Gaskets", "+39"], ["Vlissingen Hydraulics", "+31"]]],
        ["Safety", ["Life jacket", "Immersion suit", "Fire extinguisher", "Flare pack", "First aid kit", "Lifebuoy"],
            ["standard", "offshore", "SOLAS"], [25, 650],
            [["Rotterdam Safety Gear", "+31"], ["Stavanger Lifesaving", "+47"], ["Esbjerg Offshore Supply", "+45"],
             ["Tromsø Cold Gear", "+47"], ["Bergen Workwear", "+47"]]],
        ["Galley", ["Coffee beans", "Stock pot", "Cutlery set", "Water tank tablets", "Mess tin", "Kettle"],
            ["single", "box of 6", "box of 12"], [4, 140],
            [["Biscay Galley Supplies", "+33"], ["Aarhus Provisions", "+45"], ["Mersin Galley Ware", "+90"]]],
        ["Paint", ["Antifouling", "Deck paint", "Primer", "Thinner", "Topcoat", "Varnish"],
            ["1 l", "2.5 l", "5 l", "20 l"], [9, 420],
            [["Atlantic Paints", "+351"], ["Lisbon Coatings", "+351"], ["Le Havre Lubricants", "+33"], ["Sines Fuel Additives", "+351"]]],
        ["Electrical", ["Navigation light", "LED floodlight", "Battery", "Shore power cable", "Fuse set", "Switch panel"],
            ["12 V", "24 V", "230 V"], [7, 560],
            [["Aberdeen Electrical", "+44"], ["Thessaloniki Batteries", "+30"], ["Naples Marine Electronics", "+39"],
             ["Szczecin Welding", "+48"]]],
        ["Navigation", ["Paper chart", "Hand bearing compass", "Binoculars", "Parallel rule", "Logbook", "Barometer"],
            ["coastal", "ocean", "harbour"], [15, 480],
            [["Baltic Navigation Instruments", "+48"], ["Southampton Charts", "+44"], ["Brest Sailmakers", "+33"]]],
        ["Cleaning", ["Degreaser", "Hull cleaner", "Bilge cleaner", "Deck soap", "Glass cleaner", "Hand soap"],
            ["1 l", "5 l", "25 l"], [3, 95],
            [["Porto Cleaning Products", "+351"], ["Istanbul Hose & Fitting", "+90"], ["Vigo Nets and Lines", "+34"],
             ["Nordsjø Marine Supply", "+47"], ["Ålesund Fishing Gear", "+47"]]],
    ];
    const suppliers = database.suppliers.orderBy("createdAt").all();
    const suppliersOf = catalogue.map(() => []);
    const supplied = [];
    catalogue.forEach(([, , , , names], category) => names.forEach(([name, phone]) => supplied.push([name, phone, category])));
    suppliers.forEach((supplier, index) => {
        const [name, phone, category] = supplied[index % supplied.length];
        supplier.name = name;
        supplier.city = name.split(" ")[0];
        supplier.email = "sales@" + name.toLowerCase().normalize("NFD").replace(/[^a-z]/g, "") + ".example";
        supplier.phone = phone + " " + between(100, 999) + " " + between(10000, 99999);
        supplier.save();
        suppliersOf[category].push(supplier);
    });

    const products = database.products.orderBy("createdAt").all();
    products.forEach((product, index) => {
        const [category, things, sizes, [low, high]] = catalogue[index % catalogue.length];
        const row = Math.floor(index / catalogue.length);
        product.title = things[row % things.length] + ", " + sizes[Math.floor(row / things.length) % sizes.length];
        product.itemNumber = "HS-" + String(1001 + index);
        product.category = category;
        product.price = Math.round((low + dice() * (high - low)) * 100) / 100;
        product.stock = dice() < 0.07 ? between(0, 9) : between(10, 400);
        product.supplier = pick(suppliersOf[index % catalogue.length]);
        product.save();
    });

    const messages = ["Please deliver to berth 7 before 06:00.", "Can the antifouling come a day earlier?",
        "The shackles were the wrong size — can we swap them?", "Please send the invoice to our agent as well.",
        "We sail on Thursday; anything not on board by then can wait.", "Is there a discount for paying at once?",
        "The fenders arrived damaged.", "Thank you — everything was on board in time."];
    // Every invoice one of the customers, oldest first; every customer some of them.
    const customers = database.customers.orderBy("createdAt").all();
    const invoices = database.invoices.orderBy("issuedOn").all();
    // Numbered in the order they were issued; the numbers are unique, so the records take
    // passing ones first and their own at the end.
    const firstInvoice = new Map();
    invoices.forEach((invoice, index) => {
        const customer = pick(customers);
        invoice.customer = customer;
        invoice.message = dice() < 0.18 ? pick(messages) : null;
        invoice.reply = null;
        invoice.number = "PASSING-" + index;
        invoice.save();
        if (!firstInvoice.has(customer.id))
            firstInvoice.set(customer.id, invoice.issuedOn);
    });
    // A customer since some time before their first invoice.
    customers.forEach((customer) => {
        if (firstInvoice.has(customer.id)) {
            customer.since = days(firstInvoice.get(customer.id), -between(10, 400));
            customer.save();
        }
    });

    // The lines dealt out over the invoices in turn, so that each has three or four; every
    // line its product's title and price, every invoice the sum of its lines.
    const totals = new Map();
    database.invoiceLines.orderBy("createdAt").all().forEach((line, index) => {
        const invoice = invoices[index % invoices.length];
        const product = pick(products);
        line.invoice = invoice;
        line.product = product;
        line.description = product.title;
        line.quantity = between(1, 24);
        line.unitPrice = product.price;
        line.amount = Math.round(line.quantity * line.unitPrice * 100) / 100;
        line.save();
        totals.set(invoice.id, (totals.get(invoice.id) || 0) + line.amount);
    });
    // The payments settle the oldest invoices in full, some days after each was issued;
    // what is still open is what was invoiced last.
    database.payments.orderBy("createdAt").all().forEach((payment, index) => {
        const invoice = invoices[index];
        payment.invoice = invoice;
        payment.amount = Math.round((totals.get(invoice.id) || 0) * 100) / 100;
        payment.method = pick(["Transfer", "Transfer", "Transfer", "Card", "Card", "Account"]);
        payment.receivedOn = days(invoice.issuedOn, between(2, 40));
        payment.document = null;
        payment.save();
    });
    const paidCount = Math.min(database.payments.count(), invoices.length);
    invoices.forEach((invoice, index) => {
        invoice.total = Math.round((totals.get(invoice.id) || 0) * 100) / 100;
        invoice.paid = index < paidCount;
        invoice.number = "INV-" + String(index + 1).padStart(5, "0");
        invoice.save();
    });
});
