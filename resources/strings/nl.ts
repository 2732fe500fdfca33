<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl">
<context>
    <name>Localizable</name>
    <message><source>all.back</source><translation>Terug</translation></message>
    <message><source>home.match_my_favourite.title</source><translation>LIJKT OP MIJN FAVORIET</translation></message>
    <message><source>home.match_my_favourite.body</source><translation>Vertel ons welke geur je lekker vindt en ontdek nieuwe geuren met hetzelfde karakter.</translation></message>
    <message><source>home.explore_families.title</source><translation>ONTDEK DE FAMILIES</translation></message>
    <message><source>home.explore_families.body</source><translation>Draai aan het geurwiel en ontdek de veertien geurfamilies.</translation></message>
    <message><source>home.search_by_scent.title</source><translation>ZOEK OP GEURNOOT</translation></message>
    <message><source>home.search_by_scent.body</source><translation>Kies een ingrediënt waar je van houdt, van roos tot vanille, en vind de geuren die eromheen zijn opgebouwd.</translation></message>
    <message><source>home.browse_by_style.title</source><translation>BLADER OP STIJL</translation></message>
    <message><source>home.browse_by_style.body</source><translation>Van fris tot sensueel: vind de sfeer die bij je past.</translation></message>
    <message><source>home.search_by_brand.title</source><translation>ZOEK OP MERK</translation></message>
    <message><source>home.search_by_brand.body</source><translation>Ga direct naar de geuren van je favoriete merk.</translation></message>
    <message><source>intro.title</source><translation>WELKOM BIJ %@</translation></message>
    <message><source>intro.body</source><translation>Vind je volgende geur in een paar aanrakingen. Zoek een geur die je al kent, ontdek de geurfamilies of blader op stijl, en vraag ons team om hem te proberen.</translation></message>
    <message><source>intro.get_started</source><translation>Beginnen</translation></message>
    <message><source>intro.brought_to_you</source><translation>Jouw geurgids · © %d</translation></message>
    <message><source>out_of_order.title</source><translation>BUITEN GEBRUIK</translation></message>
    <message><source>out_of_order.body</source><translation>Deze geurgids is op dit moment niet beschikbaar. Vraag het gerust aan een van onze medewerkers.</translation></message>
    <message><source>match_my_favourite_perfume.search_box</source><translation>Typ de naam van een geur die je lekker vindt</translation></message>
    <message><source>search_by_brand.search_box</source><translation>Typ een merknaam</translation></message>
    <message><source>search_by_scent.search_box</source><translation>Typ een ingrediënt, bijvoorbeeld roos of vanille</translation></message>
    <message><source>results.brand.title</source><translation>Geuren van %@</translation></message>
    <message><source>results.note.title</source><translation>Geuren met %@</translation></message>
    <message><source>results.scent.title</source><translation>Selectie: %@</translation></message>
    <message><source>explore.water.title</source><translation>Aquatisch</translation></message>
    <message><source>explore.water.body</source><translation>Schoon en luchtig als een zeebries: aquatische en ozonische noten brengen de frisheid van water en open lucht.</translation></message>
    <message><source>explore.green.title</source><translation>Groen</translation></message>
    <message><source>explore.green.body</source><translation>Knapperige bladeren, gemaaid gras en galbanum: levendige, natuurlijke geuren met de energie van een lentetuin.</translation></message>
    <message><source>explore.fruity.title</source><translation>Fruitig</translation></message>
    <message><source>explore.fruity.body</source><translation>Sappig en vrolijk: perzik, peer, rode vruchten en tropisch fruit voor een stralend, speels spoor.</translation></message>
    <message><source>explore.floral.title</source><translation>Bloemig</translation></message>
    <message><source>explore.floral.body</source><translation>Het hart van de parfumerie: frisse boeketten van roos, jasmijn, pioen en lelietje-van-dalen.</translation></message>
    <message><source>explore.soft_floral.title</source><translation>Zacht bloemig</translation></message>
    <message><source>explore.soft_floral.body</source><translation>Poederig en teder: zachte bloemen, iris en aldehyden in een fijne, troostende sluier.</translation></message>
    <message><source>explore.floral_oriental.title</source><translation>Bloemig oosters</translation></message>
    <message><source>explore.floral_oriental.body</source><translation>Rijke witte bloemen ontmoeten warme specerijen en amber: stralend, vrouwelijk en onvergetelijk.</translation></message>
    <message><source>explore.soft_oriental.title</source><translation>Zacht oosters</translation></message>
    <message><source>explore.soft_oriental.body</source><translation>Zachte wierook, amber en vanille met een vleugje bloemen: warm, knus en sensueel.</translation></message>
    <message><source>explore.oriental.title</source><translation>Oosters</translation></message>
    <message><source>explore.oriental.body</source><translation>Diep, weelderig en exotisch: harsen, specerijen en vanille die op de huid gloeien.</translation></message>
    <message><source>explore.woody_oriental.title</source><translation>Houtachtig oosters</translation></message>
    <message><source>explore.woody_oriental.body</source><translation>Kostbare houtsoorten met een warm, kruidig hart: sandelhout, patchoeli en amber in perfecte balans.</translation></message>
    <message><source>explore.woods.title</source><translation>Houtachtig</translation></message>
    <message><source>explore.woods.body</source><translation>Ceder, sandelhout en vetiver: droge, elegante houtgeuren met stille kracht.</translation></message>
    <message><source>explore.mossy_woods.title</source><translation>Mossig hout</translation></message>
    <message><source>explore.mossy_woods.body</source><translation>Eikenmos, amber en hout: de tijdloze elegantie van de klassieke chypre.</translation></message>
    <message><source>explore.dry_woods.title</source><translation>Droog hout</translation></message>
    <message><source>explore.dry_woods.body</source><translation>Rokerig hout, leer en geroosterde noten: gedurfd, droog en vol karakter.</translation></message>
    <message><source>explore.aromatic.title</source><translation>Aromatisch</translation></message>
    <message><source>explore.aromatic.body</source><translation>Lavendel, rozemarijn, salie en frisse kruiden: schoon, zelfverzekerd en klassiek.</translation></message>
    <message><source>explore.citrus.title</source><translation>Citrus</translation></message>
    <message><source>explore.citrus.body</source><translation>Bergamot, citroen en mandarijn: sprankelend, opwekkend en vol zon.</translation></message>
    <message><source>wheel.see_all</source><translation>ALLES BEKIJKEN</translation></message>
    <message><source>fragrance.view_pyramid</source><translation>Bekijk de piramide</translation></message>
    <message><source>fragrance.view_bottle</source><translation>Bekijk de flacon</translation></message>
    <message><source>fragrance.new_fragrance</source><translation>NIEUW</translation></message>
    <message><source>fragrance.online_only</source><translation>ALLEEN ONLINE</translation></message>
    <message><source>fragrance.similar_fragrances</source><translation>MISSCHIEN OOK IETS VOOR JOU</translation></message>
    <message><source>fragrance.sex.feminine.button_scent</source><translation>Haar bijpassende geuren</translation></message>
    <message><source>fragrance.sex.masculine.button_scent</source><translation>Zijn bijpassende geuren</translation></message>
    <message><source>fragrance.sex.shared.button_scent</source><translation>Geuren om te delen</translation></message>
    <message><source>not_stocked.recommendations.title</source><translation>WE HEBBEN IETS VOOR JE</translation></message>
    <message><source>not_stocked.recommended</source><translation>Deze geur hebben we niet in onze winkel, maar onze experts raden je deze vergelijkbare geuren aan om vandaag te ontdekken.</translation></message>
    <message><source>not_stocked.new_match</source><translation>ANDERE SUGGESTIES</translation></message>
    <message><source>not_stocked.based_on</source><translation>Gebaseerd op [Fragrance] by [Brand]</translation></message>
    <message><source>Delicious</source><translation>Verrukkelijk</translation></message>
    <message><source>Earthy</source><translation>Aards</translation></message>
    <message><source>Elegant</source><translation>Elegant</translation></message>
    <message><source>Fresh</source><translation>Fris</translation></message>
    <message><source>Fun &amp; Fruity</source><translation>Vrolijk en fruitig</translation></message>
    <message><source>Romantic</source><translation>Romantisch</translation></message>
    <message><source>Sensual</source><translation>Sensueel</translation></message>
    <message><source>Suave</source><translation>Verfijnd</translation></message>
    <message><source>share.email</source><translation>E-mail</translation></message>
    <message><source>share.print</source><translation>Afdrukken</translation></message>
    <message><source>share.phone</source><translation>Op mijn telefoon</translation></message>
    <message><source>mail.title</source><translation>Deze geur per e-mail versturen</translation></message>
    <message><source>mail.to</source><translation>Aan</translation></message>
    <message><source>mail.subject</source><translation>Onderwerp</translation></message>
    <message><source>mail.send</source><translation>Versturen</translation></message>
    <message><source>mail.cancel</source><translation>Annuleren</translation></message>
    <message><source>mail.done</source><translation>Klaar</translation></message>
    <message><source>mail.sending</source><translation>Bezig met versturen…</translation></message>
    <message><source>mail.sent</source><translation>Uw e-mail is verstuurd.</translation></message>
    <message><source>mail.not_sent</source><translation>Onze e-mail werkt op dit moment niet. Vraag het alstublieft een medewerker.</translation></message>
    <message><source>mail.invalid_recipient</source><translation>Voer één geldig e-mailadres in.</translation></message>
    <message><source>mail.recipient_refused</source><translation>Dit adres werd niet aanvaard. Controleer het alstublieft.</translation></message>
    <message><source>mail.try_later</source><translation>Uw e-mail kon nu niet worden verstuurd. Probeer het over een paar minuten opnieuw.</translation></message>
    <message><source>print.title</source><translation>Deze geur afdrukken</translation></message>
    <message><source>print.printer</source><translation>Printer</translation></message>
    <message><source>print.copies</source><translation>Exemplaren</translation></message>
    <message><source>print.print</source><translation>Afdrukken</translation></message>
    <message><source>print.cancel</source><translation>Annuleren</translation></message>
    <message><source>print.no_printer</source><translation>Er is geen printer beschikbaar.</translation></message>
    <message><source>print.failed</source><translation>De pagina kon niet worden afgedrukt. Vraag het een medewerker.</translation></message>
    <message><source>print.top_notes</source><translation>Topnoten</translation></message>
    <message><source>print.heart_notes</source><translation>Hartnoten</translation></message>
    <message><source>print.base_notes</source><translation>Basisnoten</translation></message>
    <message><source>print.accords</source><translation>Akkoorden</translation></message>
    <message><source>phone.caption</source><translation>Scan met de camera van uw telefoon om deze geur op onze website te openen.</translation></message>
    <message><source>fragrance.about_fragrance</source><translation>Over deze geur</translation></message>
    <message><source>timeout.title</source><translation>Heeft u meer tijd nodig?</translation></message>
    <message><source>timeout.message</source><translation>De kiosk keert over %@ seconden terug naar het beginscherm.</translation></message>
    <message><source>timeout.more_time</source><translation>Ik heb meer tijd nodig</translation></message>
    <message><source>access.role.button</source><translation>knop</translation></message>
    <message><source>access.role.text_field</source><translation>tekstveld</translation></message>
    <message><source>access.role.list</source><translation>lijst</translation></message>
    <message><source>access.role.list_item</source><translation>lijstitem</translation></message>
    <message><source>access.role.key</source><translation>toets</translation></message>
    <message><source>access.role.wheel</source><translation>wiel, draai met links en rechts</translation></message>
    <message><source>access.state.selected</source><translation>geselecteerd</translation></message>
    <message><source>access.state.unavailable</source><translation>niet beschikbaar</translation></message>
    <message><source>access.home</source><translation>Beginscherm</translation></message>
    <message><source>access.share</source><translation>Deze pagina verzenden of afdrukken</translation></message>
    <message><source>access.back</source><translation>Terug</translation></message>
    <message><source>access.help</source><translation>Pijltoetsen bewegen, selecteren kiest, terug gaat terug, help herhaalt waar u bent.</translation></message>
    <message><source>access.volume</source><translation>Volume %@ procent</translation></message>
    <message><source>access.large_text.on</source><translation>Grote tekst aan</translation></message>
    <message><source>access.large_text.off</source><translation>Grote tekst uit</translation></message>
    <message><source>access.screen.intro_view</source><translation>Welkom</translation></message>
    <message><source>access.screen.home_view</source><translation>Beginscherm</translation></message>
    <message><source>access.screen.search_view</source><translation>Zoeken</translation></message>
    <message><source>access.screen.results_view</source><translation>Resultaten</translation></message>
    <message><source>access.screen.fragrance_detail_view</source><translation>Details van de geur</translation></message>
    <message><source>access.screen.pyramid_view</source><translation>Geurnoten</translation></message>
    <message><source>access.screen.not_stocked_view</source><translation>Niet op voorraad</translation></message>
    <message><source>access.screen.wheel_view</source><translation>Geurenwiel</translation></message>
    <message><source>access.screen.style_view</source><translation>Stijlen</translation></message>
    <message><source>access.screen.style_fragrances_view</source><translation>Geuren van de stijl</translation></message>
    <message><source>access.items</source><translation>%@ items</translation></message>
    <message><source>access.keyboard</source><translation>Toetsenbord, selecteer om de toetsen te gebruiken</translation></message>
    <message><source>access.list.resultsTableView</source><translation>Zoekresultaten</translation></message>
    <message><source>access.list.fragrancesCollectionView</source><translation>Geuren</translation></message>
    <message><source>access.list.collectionView</source><translation>Stijlen</translation></message>
    <message><source>access.list.pyramidTableView</source><translation>Noten</translation></message>
    <message><source>access.mail_recipient</source><translation>Uw e-mailadres</translation></message>
    <message><source>access.clear_text</source><translation>Tekst wissen</translation></message>
    <message><source>access.key_space</source><translation>spatie</translation></message>
    <message><source>access.key_backspace</source><translation>wissen</translation></message>
    <message><source>access.key_hide</source><translation>toetsenbord verbergen</translation></message>
    <message><source>access.key_amp</source><translation>ampersand</translation></message>
    <message><source>access.key_apos</source><translation>apostrof</translation></message>
    <message><source>access.key_hyphen</source><translation>koppelteken</translation></message>
    <message><source>access.key_period</source><translation>punt</translation></message>
    <message><source>access.key_at</source><translation>apenstaartje</translation></message>
    <message><source>access.key_lowbar</source><translation>liggend streepje</translation></message>
</context>
</TS>
