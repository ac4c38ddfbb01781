/*
 * Makes an invented population from a seed and writes it into the person table. At program start
 * the stems and endings are combined into a long surname list; on the first draw the name and
 * locality lists get cumulative weights, so early entries come up more often. A generator holds
 * only a random state and the next identifier, and both advance with each person it hands out. The
 * table writer creates the table, opens it exclusively, looks up its fields, then encodes persons
 * into batches of raw records and appends each batch in one call.
 */
#include "RegisterGenerator.h"

#include "platform/FileNames.h"
#include "register/core/CnpCode.h"
#include "store/DbfFile.h"
#include "store/FieldCodec.h"
#include "store/PersonTable.h"
#include "store/Query.h"
#include "store/StoreError.h"

#include <QList>
#include <QSet>

#include <algorithm>
#include <cmath>

using norvix::registering::CnpCode;

namespace norvix::bench {

namespace {

// Names are written with Ş and Ţ (cedilla), the letters Windows-1250 holds.
const QStringList commonSurnames{
    u"POPESCU"_qs,    u"POPA"_qs,       u"POP"_qs,        u"RADU"_qs,       u"IONESCU"_qs,
    u"DUMITRU"_qs,    u"STOICA"_qs,     u"STAN"_qs,       u"GHEORGHE"_qs,   u"MATEI"_qs,
    u"CONSTANTIN"_qs, u"RUSU"_qs,       u"MUNTEANU"_qs,   u"CIOBANU"_qs,    u"MARIN"_qs,
    u"ŞERBAN"_qs,     u"TĂNASE"_qs,     u"BĂLAN"_qs,      u"NEAGU"_qs,      u"DINU"_qs,
    u"LUPU"_qs,       u"COJOCARU"_qs,   u"ZAHARIA"_qs,    u"FLOREA"_qs,     u"DOBRE"_qs,
    u"BARBU"_qs,      u"NISTOR"_qs,     u"MOLDOVAN"_qs,   u"MIHAI"_qs,      u"TUDOR"_qs,
    u"SANDU"_qs,      u"CRISTEA"_qs,    u"ENACHE"_qs,     u"PREDA"_qs,      u"STANCIU"_qs,
    u"ANGHEL"_qs,     u"VOICU"_qs,      u"ILIE"_qs,       u"NICOLAE"_qs,    u"OPREA"_qs,
    u"MOCANU"_qs,     u"DRĂGHICI"_qs,   u"MANOLE"_qs,     u"ROŞU"_qs,       u"SIMION"_qs,
    u"LAZĂR"_qs,      u"VASILE"_qs,     u"PETRESCU"_qs,   u"IORDACHE"_qs,   u"ŢURCANU"_qs,
    u"ÎNCULEŢ"_qs,    u"PĂUN"_qs,       u"BÂRSAN"_qs,     u"MĂRGINEANU"_qs, u"NEGRU"_qs,
    u"CÂRSTEA"_qs,    u"DRĂGAN"_qs,     u"ŞTEFĂNESCU"_qs, u"ANDREI"_qs,     u"ALEXE"_qs,
    u"COSTACHE"_qs,   u"MUREŞAN"_qs,    u"TOMA"_qs,       u"GRIGORE"_qs,    u"BOGDAN"_qs,
    u"UNGUREANU"_qs,  u"AVRAM"_qs,      u"FILIP"_qs,      u"ISTRATE"_qs,    u"POPOVICI"_qs,
    u"GEORGESCU"_qs,  u"DIACONU"_qs,    u"CĂLIN"_qs,      u"RĂDULESCU"_qs,  u"NEACŞU"_qs,
    u"BUCUR"_qs,      u"CHIRIAC"_qs,    u"DAVID"_qs,      u"DOBRESCU"_qs,   u"FRĂŢILĂ"_qs,
    u"GAVRILĂ"_qs,    u"HOLBAN"_qs,     u"IACOB"_qs,      u"JITARU"_qs,     u"LUNGU"_qs,
    u"MARINESCU"_qs,  u"NEDELCU"_qs,    u"OLTEANU"_qs,    u"PAVEL"_qs,      u"RĂDUCANU"_qs,
    u"SIMA"_qs,       u"TEODORESCU"_qs, u"URSU"_qs,       u"VLAD"_qs,       u"ZAMFIR"_qs,
    u"ŢUGUI"_qs,      u"ŞOIMU"_qs,      u"ÎNCEU"_qs,      u"BĂDESCU"_qs,    u"COMĂNESCU"_qs,
    u"DÂRJAN"_qs,     u"FÂNTÂNARU"_qs,  u"GÂRBEA"_qs,     u"MĂNESCU"_qs,    u"PĂTRAŞCU"_qs,
    u"RĂCARU"_qs,     u"SĂVULESCU"_qs,  u"ŢEPEŞ"_qs,      u"VÂLCU"_qs,      u"ZĂVOIANU"_qs,
};

// The long tail of a city's surnames, the shape of the real ones: a stem and a common ending.
const QStringList surnameStems{
    u"ALB"_qs,    u"ANDR"_qs,  u"ANTON"_qs, u"ARDEL"_qs, u"BAC"_qs,   u"BADE"_qs,   u"BĂL"_qs,
    u"BĂRB"_qs,   u"BERC"_qs,  u"BLAG"_qs,  u"BOB"_qs,   u"BOGD"_qs,  u"BOR"_qs,    u"BRAT"_qs,
    u"BRĂTI"_qs,  u"BUD"_qs,   u"BUZ"_qs,   u"CAZAC"_qs, u"CĂLD"_qs,  u"CĂPR"_qs,   u"CEAUS"_qs,
    u"CERN"_qs,   u"CHIR"_qs,  u"CIOC"_qs,  u"CIOR"_qs,  u"CIUR"_qs,  u"COD"_qs,    u"COLT"_qs,
    u"COMAN"_qs,  u"CORN"_qs,  u"COST"_qs,  u"CRAC"_qs,  u"CRET"_qs,  u"CRIS"_qs,   u"CUC"_qs,
    u"DAMIAN"_qs, u"DĂNIL"_qs, u"DEAC"_qs,  u"DIMA"_qs,  u"DOBR"_qs,  u"DOGAR"_qs,  u"DRAG"_qs,
    u"DUD"_qs,    u"FĂRC"_qs,  u"FIER"_qs,  u"FLOR"_qs,  u"FRUNZ"_qs, u"GAV"_qs,    u"GĂLĂT"_qs,
    u"GEOR"_qs,   u"GHEŢ"_qs,  u"GOG"_qs,   u"GOLE"_qs,  u"GRAD"_qs,  u"GROZ"_qs,   u"HAR"_qs,
    u"HODOR"_qs,  u"HORJ"_qs,  u"IANC"_qs,  u"IGNAT"_qs, u"ILI"_qs,   u"IOR"_qs,    u"IST"_qs,
    u"IVAN"_qs,   u"JIAN"_qs,  u"LAZ"_qs,   u"LEAH"_qs,  u"LEF"_qs,   u"LUC"_qs,    u"LUNG"_qs,
    u"MAC"_qs,    u"MAN"_qs,   u"MANEA"_qs, u"MĂRC"_qs,  u"MEL"_qs,   u"MIC"_qs,    u"MIHAIL"_qs,
    u"MIRC"_qs,   u"MIT"_qs,   u"MOG"_qs,   u"MOR"_qs,   u"MOŞ"_qs,   u"MUNT"_qs,   u"NAN"_qs,
    u"NEAG"_qs,   u"NEC"_qs,   u"NEG"_qs,   u"NIC"_qs,   u"NIST"_qs,  u"OLAR"_qs,   u"OLT"_qs,
    u"OPR"_qs,    u"PAL"_qs,   u"PĂTR"_qs,  u"PETR"_qs,  u"PIRV"_qs,  u"PIT"_qs,    u"PLEŞ"_qs,
    u"POPOV"_qs,  u"PRED"_qs,  u"PUI"_qs,   u"RAD"_qs,   u"RĂC"_qs,   u"ROM"_qs,    u"ROT"_qs,
    u"RUS"_qs,    u"SAV"_qs,   u"SĂND"_qs,  u"SCHI"_qs,  u"SIM"_qs,   u"SLAV"_qs,   u"SPIR"_qs,
    u"STAN"_qs,   u"STOI"_qs,  u"STR"_qs,   u"ŞTEF"_qs,  u"SUCI"_qs,  u"TAN"_qs,    u"TĂN"_qs,
    u"TEOD"_qs,   u"TIM"_qs,   u"TOD"_qs,   u"TOM"_qs,   u"TRIF"_qs,  u"TUD"_qs,    u"UNG"_qs,
    u"URS"_qs,    u"VAS"_qs,   u"VĂD"_qs,   u"VIŞ"_qs,   u"VLAD"_qs,  u"VOIC"_qs,   u"ZAH"_qs,
    u"ZAMF"_qs,   u"BEJ"_qs,   u"BUT"_qs,   u"CIOB"_qs,  u"CONST"_qs, u"DUMITR"_qs, u"GHIŢ"_qs,
    u"IOS"_qs,    u"MARIN"_qs, u"MIRON"_qs, u"NEAM"_qs,  u"ONU"_qs,   u"PANĂ"_qs,   u"ROŞ"_qs,
    u"TOAD"_qs,   u"ŢAR"_qs,   u"ŢIRL"_qs,  u"ÎNCU"_qs,  u"BÂRL"_qs,  u"CÂRST"_qs,  u"DÂMB"_qs,
    u"GÂRB"_qs,   u"MÂND"_qs,  u"PÂRV"_qs,  u"RÂP"_qs,   u"SÂRB"_qs,  u"TÂMP"_qs,   u"VÂLC"_qs,
};

// These are tried on each stem, so one more ending lengthens the tail by many names. It also
// changes the shuffle, and with it the surnames that a given seed produces.
const QStringList surnameEndings{
    u"ESCU"_qs, u"EANU"_qs,   u"ARU"_qs,  u"ACHE"_qs,   u"UC"_qs,   u"IUC"_qs,    u"AN"_qs,
    u"ANU"_qs,  u"IN"_qs,     u"OIU"_qs,  u"EA"_qs,     u"A"_qs,    u"U"_qs,      u"AŞ"_qs,
    u"UŢ"_qs,   u"ICĂ"_qs,    u"IŢĂ"_qs,  u"ILĂ"_qs,    u"ELEA"_qs, u"ACU"_qs,    u"ETE"_qs,
    u"ICI"_qs,  u"INCU"_qs,   u"ONI"_qs,  u"ULESCU"_qs, u"IAN"_qs,  u"AR"_qs,     u"ĂU"_qs,
    u"OAIE"_qs, u"ARIU"_qs,   u"ORU"_qs,  u"ESEI"_qs,   u"EI"_qs,   u"ILESCU"_qs, u"OVICI"_qs,
    u"AŞCU"_qs, u"ONESCU"_qs, u"OANE"_qs, u"UŢA"_qs,    u"ENCU"_qs, u"IŞ"_qs,
};

// Order is rank here: with the weights used in next(), ION, GHEORGHE and VASILE weigh 1/3, 1/4 and
// 1/5. Moving an entry changes how often it appears, and the first one is also the first name in
// commonName().
const QStringList maleNames{
    u"ION"_qs,        u"GHEORGHE"_qs,   u"VASILE"_qs,    u"CONSTANTIN"_qs,   u"NICOLAE"_qs,
    u"DUMITRU"_qs,    u"MIHAI"_qs,      u"ALEXANDRU"_qs, u"ANDREI"_qs,       u"ŞTEFAN"_qs,
    u"FLORIN"_qs,     u"ADRIAN"_qs,     u"DANIEL"_qs,    u"MARIAN"_qs,       u"COSTEL"_qs,
    u"PETRU"_qs,      u"CRISTIAN"_qs,   u"IULIAN"_qs,    u"GABRIEL"_qs,      u"VALENTIN"_qs,
    u"IONUŢ"_qs,      u"MIHĂIŢĂ"_qs,    u"CĂTĂLIN"_qs,   u"DRAGOŞ"_qs,       u"TUDOR"_qs,
    u"RĂZVAN"_qs,     u"OVIDIU"_qs,     u"SORIN"_qs,     u"VIOREL"_qs,       u"LAURENŢIU"_qs,
    u"MIRCEA"_qs,     u"EMIL"_qs,       u"LUCIAN"_qs,    u"BOGDAN"_qs,       u"OCTAVIAN"_qs,
    u"COSMIN"_qs,     u"TRAIAN"_qs,     u"AUREL"_qs,     u"GRIGORE"_qs,      u"PAUL"_qs,
    u"SEBASTIAN"_qs,  u"ŞERBAN"_qs,     u"VLAD"_qs,      u"DORU"_qs,         u"ILIE"_qs,
    u"TEODOR"_qs,     u"IOSIF"_qs,      u"VIRGIL"_qs,    u"ROMEO"_qs,        u"DĂNUŢ"_qs,
    u"GEORGE"_qs,     u"MARIUS"_qs,     u"CLAUDIU"_qs,   u"LIVIU"_qs,        u"DORIN"_qs,
    u"EUGEN"_qs,      u"MARCEL"_qs,     u"SILVIU"_qs,    u"NELU"_qs,         u"RADU"_qs,
    u"VICTOR"_qs,     u"CORNEL"_qs,     u"TITUS"_qs,     u"HORIA"_qs,        u"DAN"_qs,
    u"EMANUEL"_qs,    u"ROBERT"_qs,     u"ALIN"_qs,      u"DENIS"_qs,        u"DARIUS"_qs,
    u"LUCA"_qs,       u"MATEI"_qs,      u"DAVID"_qs,     u"ERIC"_qs,         u"NICUŞOR"_qs,
    u"PETRICĂ"_qs,    u"GIGEL"_qs,      u"COSTICĂ"_qs,   u"FĂNEL"_qs,        u"VALERIU"_qs,
    u"AURELIAN"_qs,   u"BENIAMIN"_qs,   u"CEZAR"_qs,     u"DECEBAL"_qs,      u"FLORIAN"_qs,
    u"GELU"_qs,       u"IACOB"_qs,      u"IORDACHE"_qs,  u"LAZĂR"_qs,        u"LEONARD"_qs,
    u"MANOLE"_qs,     u"MARCU"_qs,      u"MITICĂ"_qs,    u"NECULAI"_qs,      u"OLIMPIU"_qs,
    u"PAVEL"_qs,      u"REMUS"_qs,      u"SABIN"_qs,     u"SEVER"_qs,        u"SIMION"_qs,
    u"SPIRIDON"_qs,   u"STELIAN"_qs,    u"TIBERIU"_qs,   u"TOMA"_qs,         u"ULIAN"_qs,
    u"VASILICĂ"_qs,   u"ZAHARIA"_qs,    u"ANGHEL"_qs,    u"ARISTIDE"_qs,     u"AUGUSTIN"_qs,
    u"BOGDĂNEL"_qs,   u"CĂLIN"_qs,      u"CIPRIAN"_qs,   u"CONSTANTINEL"_qs, u"CRISTI"_qs,
    u"DOREL"_qs,      u"DUMITRAŞCU"_qs, u"EDUARD"_qs,    u"FILIP"_qs,        u"FLORENTIN"_qs,
    u"GAVRIL"_qs,     u"GHEORGHIŢĂ"_qs, u"IANCU"_qs,     u"IGNAT"_qs,        u"ILARIE"_qs,
    u"IONEL"_qs,      u"IORGU"_qs,      u"LEONTE"_qs,    u"LUCHIAN"_qs,      u"MARIN"_qs,
    u"MIHĂIL"_qs,     u"NAE"_qs,        u"NARCIS"_qs,    u"NICU"_qs,         u"OPREA"_qs,
    u"PANTELIMON"_qs, u"PETRE"_qs,      u"PROFIRE"_qs,   u"RĂDUCU"_qs,       u"SANDU"_qs,
    u"SAVA"_qs,       u"SERGIU"_qs,     u"SIMIONEL"_qs,  u"STAN"_qs,         u"STELICĂ"_qs,
    u"ŞTEFĂNEL"_qs,   u"TĂNASE"_qs,     u"TEOFIL"_qs,    u"TIMOTEI"_qs,      u"TRANDAFIR"_qs,
    u"VALI"_qs,       u"VIRGILIU"_qs,   u"ZAMFIR"_qs,
};

// Ranked like the men's names and drawn with the same curve. The two lists may differ in length,
// since each has its own weights.
const QStringList femaleNames{
    u"MARIA"_qs,     u"ELENA"_qs,      u"IOANA"_qs,       u"ANA"_qs,       u"GEORGETA"_qs,
    u"MIHAELA"_qs,   u"ANDREEA"_qs,    u"CRISTINA"_qs,    u"DANIELA"_qs,   u"ALEXANDRA"_qs,
    u"GABRIELA"_qs,  u"MARIANA"_qs,    u"RODICA"_qs,      u"VASILICA"_qs,  u"FLORENTINA"_qs,
    u"ELISABETA"_qs, u"ADRIANA"_qs,    u"SIMONA"_qs,      u"ALINA"_qs,     u"NICOLETA"_qs,
    u"LUMINIŢA"_qs,  u"VIORICA"_qs,    u"ILEANA"_qs,      u"DOINA"_qs,     u"AURELIA"_qs,
    u"CĂTĂLINA"_qs,  u"ŞTEFANIA"_qs,   u"LĂCRĂMIOARA"_qs, u"FLOAREA"_qs,   u"IRINA"_qs,
    u"CORINA"_qs,    u"OANA"_qs,       u"ROXANA"_qs,      u"BIANCA"_qs,    u"DENISA"_qs,
    u"ECATERINA"_qs, u"PARASCHIVA"_qs, u"ANIŞOARA"_qs,    u"MĂRIOARA"_qs,  u"ZOIŢA"_qs,
    u"TUDORIŢA"_qs,  u"VERONICA"_qs,   u"LILIANA"_qs,     u"RALUCA"_qs,    u"SÂNZIANA"_qs,
    u"CONSTANŢA"_qs, u"GHEORGHIŢA"_qs, u"ANCA"_qs,        u"LAURA"_qs,     u"DIANA"_qs,
    u"CARMEN"_qs,    u"MONICA"_qs,     u"CLAUDIA"_qs,     u"CAMELIA"_qs,   u"CORNELIA"_qs,
    u"EMILIA"_qs,    u"VALENTINA"_qs,  u"LOREDANA"_qs,    u"AMALIA"_qs,    u"SORINA"_qs,
    u"TEODORA"_qs,   u"ANTONIA"_qs,    u"LARISA"_qs,      u"MĂDĂLINA"_qs,  u"PETRONELA"_qs,
    u"OTILIA"_qs,    u"VICTORIA"_qs,   u"ANGELA"_qs,      u"DORINA"_qs,    u"AURA"_qs,
    u"DELIA"_qs,     u"EUGENIA"_qs,    u"FLORICA"_qs,     u"ILINCA"_qs,    u"IULIA"_qs,
    u"LUCIA"_qs,     u"MAGDALENA"_qs,  u"MARCELA"_qs,     u"MARINELA"_qs,  u"MIRELA"_qs,
    u"NATALIA"_qs,   u"OLGA"_qs,       u"PAULA"_qs,       u"REBECA"_qs,    u"SABINA"_qs,
    u"SILVIA"_qs,    u"SOFIA"_qs,      u"TATIANA"_qs,     u"VIOLETA"_qs,   u"ZAMFIRA"_qs,
    u"ARISTIŢA"_qs,  u"CATINCA"_qs,    u"DOCHIA"_qs,      u"ELEONORA"_qs,  u"FILOFTEIA"_qs,
    u"GEORGIANA"_qs, u"IRINEL"_qs,     u"LENUŢA"_qs,      u"MARGARETA"_qs, u"NASTASIA"_qs,
    u"OLIMPIA"_qs,   u"PROFIRA"_qs,    u"RUXANDRA"_qs,    u"SMARANDA"_qs,  u"STELA"_qs,
    u"ŞTEFANA"_qs,   u"TEREZA"_qs,     u"VALERIA"_qs,     u"VETA"_qs,      u"ALBERTINA"_qs,
    u"ANIŢA"_qs,     u"AUGUSTINA"_qs,  u"CLEOPATRA"_qs,   u"COSTINELA"_qs, u"DOMNICA"_qs,
    u"ELVIRA"_qs,    u"EVELINA"_qs,    u"FLAVIA"_qs,      u"GINA"_qs,      u"ILONA"_qs,
    u"JEANA"_qs,     u"LELIA"_qs,      u"LIVIA"_qs,       u"MARIETA"_qs,   u"NELA"_qs,
    u"NICULINA"_qs,  u"PAULINA"_qs,    u"RAMONA"_qs,      u"ROZALIA"_qs,   u"SAFTA"_qs,
    u"SEVASTIŢA"_qs, u"TANŢA"_qs,      u"TITIANA"_qs,     u"VASILEA"_qs,   u"VIRGINIA"_qs,
    u"ZINA"_qs,
};

// Ranked too, but without an offset, so the head is steeper: VALEA MARE weighs 1 and ARINI about
// 0.62 (2 to the power -0.7).
const QStringList localityNames{
    u"VALEA MARE"_qs,     u"ARINI"_qs,          u"BĂLENI"_qs,      u"CÂMPULUNG"_qs,
    u"FĂGET"_qs,          u"GURA VĂII"_qs,      u"LUNCA"_qs,       u"MĂGURA"_qs,
    u"NEGREŞTI"_qs,       u"PIATRA"_qs,         u"POIANA"_qs,      u"SATU NOU"_qs,
    u"ŞIRNA"_qs,          u"ŢIBĂNEŞTI"_qs,      u"ÎNTORSURA"_qs,   u"BRĂDET"_qs,
    u"COSTEŞTI"_qs,       u"DEALU MARE"_qs,     u"FÂNTÂNELE"_qs,   u"GROPENI"_qs,
    u"HÂRTOP"_qs,         u"IZVORU"_qs,         u"JUGUR"_qs,       u"LEORDENI"_qs,
    u"MOVILIŢA"_qs,       u"NUCET"_qs,          u"OBÂRŞIA"_qs,     u"PĂDURENI"_qs,
    u"RÂMNICELU"_qs,      u"SĂLCIOARA"_qs,      u"TEIU"_qs,        u"URLAŢI"_qs,
    u"VIIŞOARA"_qs,       u"ZĂVOI"_qs,          u"BUCIUMENI"_qs,   u"CRÂNGURILE"_qs,
    u"DOBRENI"_qs,        u"FRUMUŞANI"_qs,      u"GĂIŞENI"_qs,     u"HOMORÂCIU"_qs,
    u"ÎNŞIRATĂ"_qs,       u"LIVEZILE"_qs,       u"MĂRĂCINENI"_qs,  u"OLTENI"_qs,
    u"PLOPENI"_qs,        u"ROŞIORI"_qs,        u"STEJARU"_qs,     u"ŢIGĂNEŞTI"_qs,
    u"VÂRFURI"_qs,        u"BOLDEŞTI"_qs,       u"CĂLUGĂRENI"_qs,  u"DRĂGĂNEŞTI"_qs,
    u"GÂRLENI"_qs,        u"MOŞTENI"_qs,        u"PIETROŞIŢA"_qs,  u"RĂZVAD"_qs,
    u"SLOBOZIA MOARĂ"_qs, u"TÂRGŞORU VECHI"_qs, u"VALEA LUNGĂ"_qs, u"ZĂRNEŞTI"_qs,
};

// Drawn evenly, so the order carries no frequency. It still decides which street a given seed
// yields.
const QStringList streets{
    u"PRINCIPALĂ"_qs,
    u"MIHAI EMINESCU"_qs,
    u"ŞCOLII"_qs,
    u"BISERICII"_qs,
    u"LIBERTĂŢII"_qs,
    u"UNIRII"_qs,
    u"MORII"_qs,
    u"GĂRII"_qs,
    u"TRANDAFIRILOR"_qs,
    u"CRÂNGULUI"_qs,
    u"ION CREANGĂ"_qs,
    u"VICTORIEI"_qs,
    u"PĂCII"_qs,
    u"FLORILOR"_qs,
    u"ZORILOR"_qs,
    u"TEIULUI"_qs,
    u"PLOPILOR"_qs,
    u"ŢARINEI"_qs,
    u"ÎNFRĂŢIRII"_qs,
    u"ŞTEFAN CEL MARE"_qs,
    u"NICOLAE BĂLCESCU"_qs,
    u"TUDOR VLADIMIRESCU"_qs,
    u"AVRAM IANCU"_qs,
    u"FÂNTÂNII"_qs,
};

// Drawn evenly. Unlike the names and addresses, most of these mix upper and lower case, and some
// hold commas or semicolons.
const QStringList remarks{
    u"Mutat din altă localitate"_qs,
    u"Acte în curs de înnoire"_qs,
    u"Certificat de naştere pierdut, cerere depusă"_qs,
    u"Domiciliu flotant"_qs,
    u"Plecat în străinătate"_qs,
    u"Adresă de corespondenţă la primărie"_qs,
    u"ARE ÎN ÎNGRIJIRE DOI COPII MINORI"_qs,
    u"Buletin expirat; anunţat telefonic"_qs,
    u"Schimbare de nume prin căsătorie"_qs,
    u"Pensionar; locuieşte la fiică"_qs,
};

// Counties of the code's positions 8-9; most persons of a commune are born in its own.
const int counties[] = {40, 40, 40, 40, 40, 40, 3, 10, 13, 15, 16, 22, 29, 39, 41, 51, 52};

// Cumulative weights of a Zipf-like law: the first entries of a list are the most frequent,
// as POPESCU and ION are in Romania. The offset flattens the head, so that the commonest of
// thousands of surnames holds one or two persons in a hundred, as in a real city.
struct Weighted {
    // The offset is added to the rank before the power is taken. With exponent 1 and offset 0 the
    // second entry weighs half the first; with offset 2 it weighs three quarters (1/4 against
    // 1/3).
    Weighted(qsizetype size, double exponent, double offset = 0) {
        double sum = 0;
        for (qsizetype i = 0; i < size; ++i) {
            // The factor of 1.0e9 makes the cut to whole numbers negligible: with exponent 0.9 and
            // offset 5 the thousandth entry still adds about two million. The fractional sum is
            // kept in `sum`, so the cuts do not pile up.
            sum += 1.0e9 / std::pow(double(i + 1) + offset, exponent);
            cumulative.append(std::int64_t(sum));
        }
    }
    // Turns one random number into an index of the list whose size was given to the constructor.
    // That list must not be empty, since the last sum is the divisor.
    int pick(std::uint64_t random) const {
        // The target lies between 0 and the last sum less one, so the search below finds an entry
        // and the index stays inside the list.
        const std::int64_t target = std::int64_t(random % std::uint64_t(cumulative.last()));
        // Finds the first sum greater than the target. For the localities the sums start
        // 1000000000, about 1615000000: a target of 999999999 gives index 0, while 1000000000
        // already gives index 1. A search for "not less" would hand that boundary value to the
        // wrong entry.
        return int(std::upper_bound(cumulative.begin(), cumulative.end(), target) -
                   cumulative.begin());
    }
    // Running totals, strictly increasing, one per list entry. The gap between a total and the one
    // before it is that entry's share.
    QList<std::int64_t> cumulative;
};

// Knows capitals only, which is how the stems and endings are written. A lower-case letter counts
// as a consonant.
bool isVowel(QChar c) {
    return QStringView(u"AEIOUĂÂÎ").contains(c);
}

// The common surnames, then every stem with every ending that joins it without two vowels
// meeting, in an order of their own drawn with a fixed seed: the tail's frequencies do not
// follow the alphabet.
QStringList makeSurnames() {
    // Built stem by stem, so at first all names of one stem stand together. The shuffle below
    // breaks up these runs before rank is given a meaning.
    QStringList tail;
    for (const QString& stem : surnameStems)
        for (const QString& ending : surnameEndings)
            if (!(isVowel(stem.back()) && isVowel(ending.front())))
                tail.append(stem + ending);
    std::uint64_t state = 0x53757266616D696CULL;
    // A Fisher-Yates shuffle from the end: position i swaps with one from 0 to i, itself included.
    // The shift by 33 keeps the upper 31 bits, because the low bits of such a linear congruential
    // sequence repeat after short periods.
    for (qsizetype i = tail.size() - 1; i > 0; --i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        tail.swapItemsAt(i, qsizetype((state >> 33) % std::uint64_t(i + 1)));
    }
    QStringList all = commonSurnames;
    // Some combinations recreate a common surname: POPOV with ICI gives POPOVICI. Without this set
    // such a name would hold two ranks, and its frequency would be the sum of both.
    QSet<QString> seen(all.begin(), all.end());
    for (const QString& name : std::as_const(tail))
        if (!seen.contains(name)) {
            seen.insert(name);
            // The common names keep their places at the head and the tail follows in shuffled
            // order, so a name's position in the result is its frequency rank.
            all.append(name);
        }
    return all;
}

// Must stay below the three lists it is made from: objects of one source file are initialized in
// the order they are defined. For the same reason, static initializers in other source files must
// not call the generator, as their order against this one is not fixed.
const QStringList surnames = makeSurnames();

// Everything is dated against a fixed day, so that the register does not change with the
// calendar.
const QDate referenceDay(2026, 1, 1);

// Pads with a zero, so 7 becomes "07". Values must lie between 0 and 99: a third digit would push
// the later positions of the personal code out of place.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// Any seed will do, zero included, because the state is advanced before it is first mixed.
RegisterGenerator::RegisterGenerator(std::uint64_t seed)
    : state_(seed) {}

std::uint64_t RegisterGenerator::nextRandom() {
    // splitmix64: fixed arithmetic, unlike the standard distributions, whose results differ
    // between library implementations.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    // The shifts and odd multipliers can each be undone in 64 bits, so different states give
    // different results. The products are meant to wrap, which unsigned arithmetic defines.
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The bound must be positive: zero would divide by zero, and a negative one would turn into a huge
// unsigned number. The remainder slightly favours small values, but for the bounds used here
// against 64 random bits the bias is negligible.
int RegisterGenerator::below(int bound) {
    return int(nextRandom() % std::uint64_t(bound));
}

// below(100) gives 0 to 99, so 0 percent is never true and 100 percent always is. Each call uses
// up one random number whatever the answer.
bool RegisterGenerator::chance(int percent) {
    return below(100) < percent;
}

// Needs no generator, only the first entry of both lists. It holds as the most frequent name only
// while those entries have the greatest weight.
QString RegisterGenerator::commonName() {
    return surnames.first() + QLatin1Char(' ') + maleNames.first();
}

const QStringList& RegisterGenerator::localities() {
    return localityNames;
}

// All fields draw from one random sequence, and some draws happen only when an earlier one
// succeeds. Adding, removing or moving a draw therefore changes the rest of this person and all
// later ones for the same seed. Only the identifier tells persons apart; names and codes may
// repeat.
Person RegisterGenerator::next() {
    // Built once, at the first call, and shared by all generators, since the surname list runs to
    // thousands of powers. Each table must be made from the size of the list it indexes.
    static const Weighted surnameWeights(surnames.size(), 0.9, 5);
    static const Weighted maleWeights(maleNames.size(), 1.0, 2);
    static const Weighted femaleWeights(femaleNames.size(), 1.0, 2);
    static const Weighted localityWeights(localityNames.size(), 0.7);

    Person person;
    person.id = nextId_++;
    const bool male = chance(49);
    person.sex = male ? registering::Sex::Male : registering::Sex::Female;
    // List and weights are chosen together: an index picked from one sex's weights has no meaning
    // in the other's list.
    const QStringList& ownNames = male ? maleNames : femaleNames;
    const Weighted& ownWeights = male ? maleWeights : femaleWeights;

    person.name = surnames[surnameWeights.pick(nextRandom())] + QLatin1Char(' ') +
                  ownNames[ownWeights.pick(nextRandom())];
    // One person in five draws a second first name, from the same list and with the same weights
    // as the first.
    if (chance(20)) {
        const QString& second = ownNames[ownWeights.pick(nextRandom())];
        // Prevents a doubled name such as ION ION. The test compares text endings, so ANA after
        // IOANA is left out as well.
        if (!person.name.endsWith(second))
            person.name += QLatin1Char(' ') + second;
    }
    // About eight persons in a hundred get no father and, separately, six in a hundred no mother,
    // so that empty fields occur in the table too.
    if (!chance(8))
        person.father = maleNames[maleWeights.pick(nextRandom())];
    if (!chance(6))
        person.mother = femaleNames[femaleWeights.pick(nextRandom())];

    person.locality = localityNames[localityWeights.pick(nextRandom())];
    // The chances are nested, each applying to what the one before left over: 70 percent get a
    // street, 18 (60 of the remaining 30) a block of flats, 10.8 a bare house number, and 1.2 no
    // address at all.
    if (chance(70))
        person.address = QStringLiteral("STR. %1 NR. %2")
                             .arg(streets[below(int(streets.size()))])
                             .arg(1 + below(180));
    else if (chance(60))
        person.address = QStringLiteral("BL. %1 SC. %2 AP. %3")
                             .arg(1 + below(40))
                             .arg(QChar(u'A' + below(4)))
                             .arg(1 + below(60));
    else if (chance(90))
        person.address = QStringLiteral("NR. %1").arg(1 + below(900));

    // More young persons than old ones, up to 104 years.
    const int age = chance(75) ? below(90) : below(105);
    // Age 0 gives the year 2025 and age 104 gives 1921, so nobody is born on or after the
    // reference day. The day offset runs from 0 to the year's length less one and stays within
    // that year, leap years included.
    const QDate yearStart(referenceDay.year() - 1 - age, 1, 1);
    person.born = yearStart.addDays(below(yearStart.daysInYear()));

    const int year = person.born.year();
    // The first digit holds both century and sex: 1 and 2 for a man and a woman born before 2000,
    // 5 and 6 from 2000 on. That covers the birth years 1921 to 2025 produced above.
    const int sexDigit = (year < 2000 ? 1 : 5) + (male ? 0 : 1);
    // Twelve digits without the control digit. A woman born on 7 March 2004, county 40, serial 12,
    // gives 6, 04, 03, 07, 40, 012. The serial runs from 001 to 999, and each part needs its
    // padding to keep its position.
    QString code = QString::number(sexDigit) + twoDigits(year % 100) +
                   twoDigits(person.born.month()) + twoDigits(person.born.day()) +
                   twoDigits(counties[below(int(std::size(counties)))]) +
                   QStringLiteral("%1").arg(1 + below(999), 3, 10, QLatin1Char('0'));
    // The register's own check decides the control digit.
    for (char digit = '0'; digit <= '9'; ++digit) {
        // Tries the ten digits in turn and keeps the first one accepted, so the rule for the
        // control digit lives in CnpCode alone. If none were accepted, the code would stay unset.
        if (CnpCode::Corect(code + QLatin1Char(digit), false)) {
            person.code = code + QLatin1Char(digit);
            break;
        }
    }

    // About one in ten, mostly the old.
    const int deathChance = age < 40 ? 2 : age < 70 ? 8 : 24;
    if (chance(deathChance)) {
        person.deceased = registering::Deceased::Yes;
        // Counts the days from birth to the eve of the reference day. It is never negative, as the
        // latest possible birth is that eve.
        const qint64 span = person.born.daysTo(referenceDay.addDays(-1));
        // Places the death in the second half of the span. For 11 days, 5 plus 0 to 6 gives day 5
        // to day 11, never past the eve. The added 1 makes the last day reachable and keeps the
        // bound positive when the span is 0.
        person.died = person.born.addDays(span / 2 + below(int(span - span / 2) + 1));
    } else {
        // The code is set for the living as well, because the table writer reads it without
        // checking that it is there. The date of death stays unset, which the writer stores as
        // null.
        person.deceased = registering::Deceased::No;
    }
    if (chance(5))
        person.remarks = remarks[below(int(remarks.size()))];
    return person;
}

// A count of zero or less leaves a created but empty table. An exception passes through to the
// caller, and batches appended before it are not taken back.
QString writePersonTable(const QString& dataFolder, qint64 count, std::uint64_t seed,
                         const std::function<void(const Person&)>& each) {
    using namespace norvix::store;
    {
        // The block ends the query's life before the file is opened for exclusive access below.
        Query create;
        for (const QString& line : persontable::createStatement(dataFolder))
            create.addLine(line);
        create.execute();
    }
    // The file's name on disk may differ in case from the one asked for, which matters on
    // case-sensitive file systems. The resolved path is also the one returned.
    const QString path = platform::files::resolveIgnoringCase(persontable::path(dataFolder));

    DbfFile table = DbfFile::open(path, DbfFile::Access::Exclusive);
    const QList<FieldDescriptor>& fields = table.fields();
    // Finds a column by name, so the column order in the table does not matter. A missing column
    // throws before any person is written. The result refers into the table's own field list, so
    // it must not outlive `table`.
    auto field = [&](const char* name) -> const FieldDescriptor& {
        const int index = table.fieldIndex(QString::fromLatin1(name));
        if (index < 0)
            throw StoreError(QStringLiteral("%1: no field %2").arg(path, QLatin1String(name)));
        return fields[index];
    };
    const FieldDescriptor& idom = field("IDOM");
    const FieldDescriptor& numep = field("NUMEP");
    const FieldDescriptor& tata = field("TATA");
    const FieldDescriptor& mama = field("MAMA");
    const FieldDescriptor& adresa = field("ADRESA");
    const FieldDescriptor& localit = field("LOCALIT");
    const FieldDescriptor& cnp = field("CNP");
    const FieldDescriptor& sex = field("SEX");
    const FieldDescriptor& datan = field("DATAN");
    const FieldDescriptor& decedat = field("DECEDAT");
    const FieldDescriptor& datad = field("DATAD");
    const FieldDescriptor& obs = field("OBS");

    // Records per append: a count of 40000 is written as 16384, 16384 and 7232. A larger value
    // means fewer appends but a bigger buffer.
    constexpr qint64 batchSize = 16384;
    // Each record starts as a copy of this one, so bytes that no field write touches keep their
    // blank value. Its size is also the distance between records in the batch.
    const QByteArray blank = table.blankRecord();
    const qsizetype length = blank.size();
    QByteArray batch;
    batch.reserve(batchSize * length);
    RegisterGenerator generator(seed);
    for (qint64 written = 0; written < count;) {
        const qint64 inBatch = std::min(batchSize, count - written);
        batch.clear();
        // The whole batch is laid out before any field is written. Appending can move the buffer,
        // which would leave a record pointer taken earlier dangling.
        for (qint64 i = 0; i < inBatch; ++i)
            batch.append(blank);
        for (qint64 i = 0; i < inBatch; ++i) {
            const Person person = generator.next();
            char* record = batch.data() + i * length;
            // The number goes through a double, which holds whole numbers exactly up to 2 to the
            // power 53, far beyond any count of persons.
            fieldcodec::writeNumber(idom, double(person.id), record);
            fieldcodec::writeText(numep, person.name, record);
            fieldcodec::writeText(tata, person.father, record);
            fieldcodec::writeText(mama, person.mother, record);
            fieldcodec::writeText(adresa, person.address, record);
            fieldcodec::writeText(localit, person.locality, record);
            fieldcodec::writeText(cnp, person.code, record);
            fieldcodec::writeText(sex, storedCode(person.sex), record);
            fieldcodec::writeDate(datan, person.born, record);
            fieldcodec::writeText(decedat, storedCode(*person.deceased), record);
            if (person.died.isValid())
                fieldcodec::writeDate(datad, person.died, record);
            else
                fieldcodec::writeNull(datad, record);
            fieldcodec::writeText(obs, person.remarks, record);
            // Called once the record is encoded but before its batch reaches the file, so the
            // callback must not expect to find the person in the table yet.
            if (each)
                each(person);
        }
        // The view borrows the batch's bytes without copying them and covers whole records only,
        // including in a shorter last batch.
        table.appendRecords(QByteArrayView(batch.constData(), inBatch * length));
        written += inBatch;
    }
    return path;
}

} // namespace norvix::bench
