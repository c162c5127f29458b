// The `language` object: what the runtime knows about texts, without a network.
// Its functions call the native hooks __detectLanguage, __sentimentScore,
// __languageText, __canTranslate and __translateMany.
const language = (() => {
    const api = {};
    const define = (name, body) =>
        Object.defineProperty(api, name, { value: body, enumerable: false, writable: false, configurable: false });

    define("detect", function detect(text) {
        return __detectLanguage(String(text));
    });
    define("text", function text(value, placeholders) {
        return __languageText(String(value), placeholders === undefined ? null : placeholders);
    });
    define("sentiment", function sentiment(text) {
        return __sentimentScore(String(text));
    });
    define("canTranslate", function canTranslate(from, to) {
        return __canTranslate(String(from), String(to));
    });
    define("translate", function translate(text, options) {
        if (options === undefined || options === null || options.to === undefined)
            throw new Error('language.translate needs the target language: translate(text, { to: "en" }).');
        const from = options.from === undefined || options.from === null ? null : String(options.from);
        const to = String(options.to);
        if (Array.isArray(text))
            return __translateMany(text.map((element) => String(element)), from, to);
        const translated = __translateMany([String(text)], from, to);
        return translated === null ? null : translated[0];
    });
    return Object.freeze(api);
})();
