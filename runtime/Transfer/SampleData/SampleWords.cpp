/*
 * Decides whether a field or table name speaks of a given subject by comparing it with keyword
 * lists in several languages. The lists are built on the first call of keywords() and found by
 * their List value. matches() folds the name as a whole to search inside it, and has parts() split
 * it into words that are folded one by one. Comparison is exact, so names must be folded before
 * it, and the keywords must be written in folded form because nothing folds them at run time.
 */
#include "Transfer/SampleData/SampleWords.h"

#include <QHash>

#include <array>

namespace brevastol {

namespace {

// Derived from the last enumerator: dateForwards has the value 35, which gives 36 lists. An
// enumerator added after it would index past the array, so dateForwards has to stay last.
constexpr int listCount = int(SampleWords::List::dateForwards) + 1;

// Latin-1 turns each byte into one character, so the entries have to be plain ASCII. An accented
// letter saved as UTF-8 would become two characters and match no folded name.
QStringList words(std::initializer_list<const char *> entries)
{
    QStringList list;
    list.reserve(qsizetype(entries.size()));
    for (const char *entry : entries)
        list.append(QString::fromLatin1(entry));
    return list;
}

// Some entries are stems that cover several endings: "kategor" is found in "Kategorie" as well as
// in "kategoria". Umlauts need both spellings, since fold() makes "wahrung" of "Währung" but
// leaves "Waehrung" as "waehrung". A word may stand in several lists, as "lager" does in stock and
// thingTables; the order in which a caller asks then decides.
std::array<QStringList, listCount> makeLists()
{
    using L = SampleWords::List;
    std::array<QStringList, listCount> lists;
    // Stores by enum value, so the order of the calls below is free. A second call for the same
    // list would replace the first, and a list without a call stays empty and matches nothing.
    const auto set = [&](L list, std::initializer_list<const char *> entries) { lists[size_t(list)] = words(entries); };
    set(L::email, {"email", "mail", "courriel", "correo", "eposta"});
    set(L::phone, {"phone", "mobile", "fax", "telefon", "telephone", "handy", "mobil", "portable", "movil", "cellulare",
                   "celular", "telemovel", "telefoon", "mobiel", "komorka", "cep", "gsm"});
    set(L::postcode, {"zip", "plz", "postcode", "postalcode", "postleitzahl", "codepostal", "codigopostal", "kodpocztowy",
                      "postakodu", "codicepostale", "cap"});
    set(L::city, {"city", "town", "stadt", "wohnort", "ort", "ville", "ciudad", "citta", "cidade", "plaats", "woonplaats",
                  "stad", "miasto", "miejscowosc", "sehir", "il"});
    set(L::state, {"state", "province", "bundesland", "region", "provincia", "provincie", "wojewodztwo", "estado",
                   "eyalet", "bolge", "kanton"});
    set(L::country, {"country", "land", "pays", "pais", "paese", "kraj", "panstwo", "ulke"});
    set(L::street, {"street", "address", "line1", "strasse", "adresse", "anschrift", "rue", "calle", "direccion", "via",
                    "indirizzo", "rua", "endereco", "morada", "straat", "adres", "ulica", "sokak", "cadde"});
    set(L::website, {"website", "url", "homepage", "webseite", "sitio", "sito", "strona", "webadres"});
    set(L::bankAccount, {"iban", "account", "konto", "cuenta", "conto", "conta", "compte", "rekening", "hesap",
                         "bankverbindung"});
    set(L::status, {"status", "statut", "stato", "stan", "durum", "toestand", "zustand"});
    set(L::priority, {"priorit", "prioryt", "priorid", "oncelik"});
    set(L::payment, {"terms", "payment", "zahlung", "paiement", "pago", "pagamento", "betaling", "platnosc", "odeme"});
    set(L::category, {"category", "group", "type", "kategor", "categor", "gruppe", "groupe", "grupo", "gruppo", "groep",
                      "grupa", "grup", "typ", "art", "rodzaj", "soort", "tur"});
    set(L::currency, {"currency", "waehrung", "wahrung", "devise", "moneda", "valuta", "moeda", "waluta", "parabirimi",
                      "doviz"});
    set(L::note, {"note", "comment", "description", "remark", "memo", "notiz", "bemerkung", "beschreibung", "kommentar",
                  "commentaire", "nota", "descripcion", "comentario", "descrizione", "descricao", "observacao", "notitie",
                  "omschrijving", "opmerking", "notatka", "opis", "uwagi", "aciklama", "hinweis", "not"});
    set(L::reference, {"code", "number", "reference", "sku", "nummer", "numero", "numer", "numara", "referenz",
                       "referenc", "riferimento", "referentie", "referans"});
    set(L::firstName, {"first", "vorname", "prenom", "voornaam", "imie", "firstname"});
    set(L::lastName, {"last", "surname", "nachname", "familienname", "apellido", "cognome", "sobrenome", "apelido",
                      "achternaam", "nazwisko", "soyad"});
    set(L::nameOrTitle, {"name", "title", "subject", "titel", "titre", "titulo", "titolo", "tytul", "baslik",
                         "bezeichnung", "nazwa", "nome", "nombre", "naam", "isim", "unvan", "betreff", "onderwerp",
                         "asunto", "oggetto", "temat", "konu", "nom", "ad"});
    set(L::company, {"company", "supplier", "vendor", "firma", "unternehmen", "entreprise", "societe", "empresa",
                     "azienda", "ditta", "bedrijf", "spolka", "sirket", "lieferant", "fournisseur", "proveedor",
                     "fornitore", "fornecedor", "leverancier", "dostawca", "tedarikci"});
    set(L::role, {"role", "position", "job", "rolle", "funktion", "fonction", "poste", "cargo", "ruolo", "functie",
                  "stanowisko", "gorev", "pozisyon", "beruf"});
    set(L::peopleTables, {"contact", "person", "people", "employee", "staff", "member", "user", "student", "patient",
                          "guest", "author", "kontakt", "mitarbeiter", "angestellte", "mitglied", "benutzer", "schueler",
                          "gast", "autor", "ansprechpartner", "personne", "employe", "membre", "utilisateur", "contacto",
                          "empleado", "miembro", "usuario", "paciente", "contatto", "dipendente", "membro", "utente",
                          "contato", "funcionario", "medewerker", "gebruiker", "osoba", "pracownik", "czlonek",
                          "uzytkownik", "kisi", "calisan", "uye", "kullanici", "pracowni"});
    set(L::organizationTables, {"customer", "client", "supplier", "vendor", "company", "firm", "organization", "partner",
                                "kunde", "lieferant", "firma", "unternehmen", "fournisseur", "entreprise", "societe",
                                "cliente", "proveedor", "empresa", "fornitore", "azienda", "ditta", "fornecedor", "klant",
                                "leverancier", "bedrijf", "klient", "dostawca", "spolka", "musteri", "tedarikci",
                                "sirket", "klien", "kontrahent"});
    set(L::thingTables, {"product", "article", "item", "part", "material", "stock", "device", "machine", "tool", "book",
                         "produkt", "artikel", "teil", "geraet", "gerat", "maschine", "werkzeug", "buch", "produit",
                         "piece", "materiel", "appareil", "outil", "livre", "producto", "articulo", "pieza", "aparato",
                         "herramienta", "libro", "prodotto", "articolo", "pezzo", "attrezzo", "produto", "artigo", "peca",
                         "ferramenta", "livro", "onderdeel", "apparaat", "gereedschap", "boek", "artykul", "czesc",
                         "narzedzie", "ksiazka", "urun", "parca", "alet", "kitap", "malzeme", "lager", "voorraad",
                         "magazyn", "stok"});
    set(L::limit, {"limit", "budget"});
    set(L::total, {"total", "sum", "gesamt", "summe", "totale", "totaal", "suma", "razem", "toplam", "tutar", "montant",
                   "importe", "importo", "bedrag", "kwota"});
    set(L::price, {"price", "cost", "rate", "preis", "prix", "precio", "prezzo", "preco", "prijs", "cena", "fiyat",
                   "kosten", "cout", "costo", "custo", "koszt", "maliyet", "tarif"});
    set(L::quantity, {"quantity", "count", "units", "menge", "anzahl", "quantite", "cantidad", "quantita", "quantidade",
                      "aantal", "ilosc", "liczba", "adet", "miktar", "stueck", "stuck"});
    set(L::year, {"year", "jahr", "annee", "anno", "jaar", "rok", "yil", "ano"});
    set(L::stock, {"stock", "inventory", "bestand", "lager", "existencias", "giacenza", "scorta", "estoque", "voorraad",
                   "zapas", "magazyn", "stok"});
    set(L::percent, {"percent", "discount", "prozent", "rabatt", "remise", "descuento", "sconto", "desconto", "korting",
                     "rabat", "znizka", "indirim", "yuzde", "skonto"});
    set(L::measure, {"weight", "length", "height", "width", "gewicht", "poids", "peso", "waga", "agirlik", "laenge",
                     "hoehe", "breite", "largeur", "hauteur", "longueur", "altura", "altezza", "larghezza", "lunghezza",
                     "comprimento", "hoogte", "breedte", "lengte", "dlugosc", "wysokosc", "szerokosc", "uzunluk",
                     "yukseklik", "genislik"});
    set(L::active, {"active", "enabled", "aktiv", "actif", "activo", "attivo", "actief", "aktywny", "aktif", "etkin"});
    set(L::archived, {"archived", "deleted", "blocked", "archiviert", "geloescht", "gesperrt", "archive", "archiviato",
                      "arquivado", "gearchiveerd", "zarchiwizowany", "usuniety", "arsiv", "silindi", "borrado",
                      "eliminado", "bloqueado", "geblokkeerd", "zablokowany", "engelli"});
    set(L::paid, {"paid", "done", "complete", "bezahlt", "erledigt", "fertig", "abgeschlossen", "paye", "pagado",
                  "pagato", "pago", "betaald", "voltooid", "zaplacono", "oplacono", "gotowe", "odendi", "odenmis",
                  "tamamlandi", "terminado", "concluido", "termine", "completato", "zakonczone", "bitti"});
    set(L::dateForwards, {"due", "deadline", "expiry", "expires", "valid", "faellig", "fallig", "frist", "termin",
                          "echeance", "vencimiento", "scadenza", "vencimento", "vervaldatum", "vervalt", "vade", "gultig",
                          "gueltig", "ablauf", "wygasa", "gecerli"});
    return lists;
}

// Only these four end a word by themselves; other punctuation, such as a slash, stays inside the
// word it stands in.
bool isSeparator(char32_t c)
{
    return c == U'_' || c == U'-' || c == U'.' || c == U' ';
}

} // namespace

const QStringList &SampleWords::keywords(List list)
{
    // Initialised once, even when several threads ask first at the same time, and kept until the
    // process ends, so callers may hold on to the reference.
    static const std::array<QStringList, listCount> lists = makeLists();
    return lists[size_t(list)];
}

QString SampleWords::fold(const QString &text)
{
    // Lower-casing comes first so that the replacements below also catch capitals: "Łódź" becomes
    // "łódź", then "lódź", and ends as "lodz".
    QString lowered = text.toLower();
    // These three letters have no decomposition into a base letter and a mark, so the
    // normalisation below would leave them as they are. "Größe" becomes "grösse" here and "grosse"
    // once the marks are gone.
    lowered.replace(QStringLiteral("ß"), QStringLiteral("ss"));
    lowered.replace(QStringLiteral("ł"), QStringLiteral("l"));
    lowered.replace(QStringLiteral("ı"), QStringLiteral("i"));
    // Accents apart from their letters, then the accents dropped.
    const QString decomposed = lowered.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing)
            folded += c;
    }
    // Puts together again what the decomposition split without any mark being dropped, such as
    // Korean syllables.
    return folded.normalized(QString::NormalizationForm_C);
}

QStringList SampleWords::parts(const QString &name)
{
    QStringList result;
    QString current;
    // Tells whether the character before was a lower-case letter or a digit. A capital opens a new
    // word only then, which is why the capitals of "ZIPCode" do not separate from each other.
    bool afterLowerOrDigit = false;
    // Ends the current word. With nothing collected it does nothing, so leading, trailing and
    // doubled separators give no empty words: "_zip__code" is zip and code.
    const auto close = [&] {
        if (current.isEmpty())
            return;
        // Folding has to wait until the word is cut out, because it lower-cases the text and would
        // erase the capitals that mark where words begin.
        const QString folded = fold(current);
        if (!folded.isEmpty())
            result.append(folded);
        current.clear();
    };
    // Goes by whole code points, so a character stored as a surrogate pair is tested and copied in
    // one piece.
    for (const char32_t c : name.toUcs4()) {
        if (isSeparator(c)) {
            close();
            afterLowerOrDigit = false;
            continue;
        }
        // Closes before the capital is appended, so the capital begins the next word. "Zip2Code"
        // is cut at the C, which follows a digit, and gives zip2 and code.
        if (QChar::isUpper(c) && afterLowerOrDigit)
            close();
        current += QString::fromUcs4(&c, 1);
        // Letters without case, as in Chinese, count as neither, so a capital after one of them
        // continues the word.
        afterLowerOrDigit = QChar::isLower(c) || QChar::isDigit(c);
    }
    // The last word has no separator after it and would be lost without this.
    close();
    return result;
}

bool SampleWords::matches(const QString &name, const QStringList &keywords)
{
    const QString key = fold(name);
    // A name that is empty, or made of marks alone, matches no list.
    if (key.isEmpty())
        return false;
    const QStringList words = parts(name);
    for (const QString &keyword : keywords) {
        // Short keywords turn up inside unrelated words: "art" is in "start_date" and "il" is in
        // "email". They must therefore equal a word of the name or all of it.
        if (keyword.size() < 4) {
            // The whole name is compared too, because the capitals may have cut a short keyword
            // apart: "sKU" splits into s and ku, yet folds to "sku".
            if (keyword == key || words.contains(keyword))
                return true;
        } else if (key.contains(keyword)) {
            // Keywords of four letters and more may stand anywhere, so "city" is found in
            // "BillingCity", and also in names written without any boundary, such as "homecity".
            return true;
        }
    }
    return false;
}

bool SampleWords::matches(const QString &name, List list)
{
    return matches(name, keywords(list));
}

} // namespace brevastol
