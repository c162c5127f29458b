// Runs the 22 measurements, three times each, keeps the median of every one and compares
// it with the median the last run kept; then shows what moved.
const runsPerMeasurement = 3;
// A change smaller than this share of the last median is noise, not a move.
const threshold = 0.10;
// The clock counts whole milliseconds, so each run repeats its work until this much time
// has passed and keeps the time of one repetition.
const shortest = 25;

function median(values) {
    const sorted = values.slice().sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

function time(work) {
    const started = Date.now();
    let repetitions = 0;
    do {
        work();
        ++repetitions;
    } while (Date.now() - started < shortest);
    return (Date.now() - started) / repetitions;
}

let scratch = 0;
const measurements = [
    // The language
    ["Arithmetic in a loop", "Language", () => { let sum = 0; for (let i = 0; i < 200000; ++i) sum += i % 7; scratch = sum; }],
    ["String building", "Language", () => { let text = ""; for (let i = 0; i < 20000; ++i) text += i; scratch = text.length; }],
    ["Sorting numbers", "Language", () => { const list = []; for (let i = 0; i < 20000; ++i) list.push((i * 7919) % 10007); list.sort((a, b) => a - b); scratch = list[0]; }],
    ["Object properties", "Language", () => { const item = {a: 1, b: 2}; for (let i = 0; i < 100000; ++i) item.a += item.b; scratch = item.a; }],
    ["JSON round trip", "Language", () => { const data = []; for (let i = 0; i < 2000; ++i) data.push({n: i, s: "x" + i}); scratch = JSON.parse(JSON.stringify(data)).length; }],
    ["Regular expressions", "Language", () => { const pattern = /^(\d+)-(\w+)$/; let found = 0; for (let i = 0; i < 20000; ++i) if (pattern.test(i + "-item")) ++found; scratch = found; }],
    ["Function calls", "Language", () => { const add = (a, b) => a + b; let sum = 0; for (let i = 0; i < 100000; ++i) sum = add(sum, 1); scratch = sum; }],
    ["Maps", "Language", () => { const map = new Map(); for (let i = 0; i < 20000; ++i) map.set("k" + i, i); let sum = 0; for (let i = 0; i < 20000; ++i) sum += map.get("k" + i); scratch = sum; }],
    // The database
    ["Create 100 records", "Database", () => { for (let i = 0; i < 100; ++i) { const sample = database.samples.create(); sample.label = "Measured " + i; sample.quantity = i; sample.save(); } }],
    ["Count", "Database", () => { for (let i = 0; i < 50; ++i) scratch = database.samples.count(); }],
    ["Find by condition", "Database", () => { for (let i = 0; i < 20; ++i) scratch = database.samples.where("quantity", ">", 50).count(); }],
    ["Sort", "Database", () => { for (let i = 0; i < 5; ++i) scratch = database.samples.orderBy("label").limit(200).all().length; }],
    ["Sum", "Database", () => { for (let i = 0; i < 20; ++i) scratch = database.samples.sum("quantity"); }],
    ["First record", "Database", () => { for (let i = 0; i < 50; ++i) scratch = database.samples.orderBy("quantity", "desc").first(); }],
    ["Change and save", "Database", () => { const list = database.samples.where("label", "beginsWith", "Measured").limit(100).all(); for (const sample of list) { sample.quantity = sample.quantity + 1; sample.save(); } }],
    ["Delete 100 records", "Database", () => { const list = database.samples.where("label", "beginsWith", "Measured").limit(100).all(); for (const sample of list) sample.delete(); }],
    // The bridge between the language and the program
    ["Read fields", "Bridge", () => { const list = database.samples.limit(200).all(); let sum = 0; for (const sample of list) sum += sample.quantity || 0; scratch = sum; }],
    ["Write fields", "Bridge", () => { const sample = database.samples.create(); for (let i = 0; i < 2000; ++i) sample.quantity = i; scratch = sample.quantity; }],
    ["Records into a list", "Bridge", () => { scratch = database.samples.all().length; }],
    ["Identifiers", "Bridge", () => { const list = database.samples.limit(100).all(); for (const sample of list) scratch = database.samples.find(sample.id); }],
    ["Dates across", "Bridge", () => { const list = database.samples.limit(300).all(); let latest = 0; for (const sample of list) if (sample.day) latest = Math.max(latest, new Date(sample.day).getTime()); scratch = latest; }],
    ["Calls out", "Bridge", () => { for (let i = 0; i < 200; ++i) scratch = database.measurements.count(); }],
];

const started = Date.now();
let moved = 0;
measurements.forEach(([name, area, work], index) => {
    const times = [];
    for (let run = 0; run < runsPerMeasurement; ++run)
        times.push(time(work));
    const kept = Math.round(median(times) * 1000) / 1000;
    let row = database.measurements.where("name", "=", name).first();
    if (!row) {
        row = database.measurements.create();
        row.name = name;
        row.area = area;
    }
    row.position = index + 1;
    row.before = row.milliseconds;
    row.milliseconds = kept;
    if (row.before === null || row.before === undefined) {
        row.change = null;
        row.moved = "new";
    } else {
        const share = row.before > 0 ? (kept - row.before) / row.before : (kept > 0 ? 1 : 0);
        row.change = (share >= 0 ? "+" : "−") + Math.abs(Math.round(share * 100)) + " %";
        row.moved = share > threshold ? "slower" : (share < -threshold ? "faster" : "steady");
        if (row.moved !== "steady")
            ++moved;
    }
    row.save();
});
// What the repeated creating left behind goes, so that every run starts from the same table.
database.transaction(() => {
    for (const sample of database.samples.where("label", "beginsWith", "Measured").all())
        sample.delete();
});

const run = database.runs.create();
run.startedAt = new Date(started);
run.seconds = (Date.now() - started) / 1000;
run.moved = moved;
run.summary = measurements.length + " measurements, " + moved + " moved since the last run.";
run.save();
log(run.summary);
forms.open("Results");
