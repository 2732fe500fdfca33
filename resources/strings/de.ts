<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Localizable</name>
    <message><source>all.back</source><translation>Zurück</translation></message>
    <message><source>home.match_my_favourite.title</source><translation>WIE MEIN LIEBLINGSDUFT</translation></message>
    <message><source>home.match_my_favourite.body</source><translation>Nennen Sie uns Ihren Lieblingsduft und entdecken Sie neue Düfte mit demselben Charakter.</translation></message>
    <message><source>home.explore_families.title</source><translation>DUFTFAMILIEN ENTDECKEN</translation></message>
    <message><source>home.explore_families.body</source><translation>Drehen Sie das Duftrad und entdecken Sie die vierzehn Duftfamilien.</translation></message>
    <message><source>home.search_by_scent.title</source><translation>NACH DUFTNOTE SUCHEN</translation></message>
    <message><source>home.search_by_scent.body</source><translation>Wählen Sie eine Zutat, die Sie lieben, von Rose bis Vanille, und finden Sie die Düfte, die um sie herum komponiert sind.</translation></message>
    <message><source>home.browse_by_style.title</source><translation>NACH STIL STÖBERN</translation></message>
    <message><source>home.browse_by_style.body</source><translation>Von frisch bis sinnlich: Finden Sie die Stimmung, die zu Ihnen passt.</translation></message>
    <message><source>home.search_by_brand.title</source><translation>NACH MARKE SUCHEN</translation></message>
    <message><source>home.search_by_brand.body</source><translation>Direkt zu den Düften Ihrer Lieblingsmarke.</translation></message>
    <message><source>intro.title</source><translation>WILLKOMMEN BEI %@</translation></message>
    <message><source>intro.body</source><translation>Finden Sie Ihren nächsten Duft mit wenigen Berührungen. Suchen Sie einen Duft, den Sie bereits lieben, entdecken Sie die Duftfamilien oder stöbern Sie nach Stil – und fragen Sie unser Team nach einer Probe.</translation></message>
    <message><source>intro.get_started</source><translation>Los geht's</translation></message>
    <message><source>intro.brought_to_you</source><translation>Ihr Duftberater · © %d</translation></message>
    <message><source>out_of_order.title</source><translation>AUSSER BETRIEB</translation></message>
    <message><source>out_of_order.body</source><translation>Dieser Duftberater ist im Moment nicht verfügbar. Bitte wenden Sie sich an unser Team.</translation></message>
    <message><source>match_my_favourite_perfume.search_box</source><translation>Geben Sie den Namen Ihres Lieblingsdufts ein</translation></message>
    <message><source>search_by_brand.search_box</source><translation>Geben Sie einen Markennamen ein</translation></message>
    <message><source>search_by_scent.search_box</source><translation>Geben Sie eine Zutat ein, zum Beispiel Rose oder Vanille</translation></message>
    <message><source>results.brand.title</source><translation>Düfte von %@</translation></message>
    <message><source>results.note.title</source><translation>Düfte mit %@</translation></message>
    <message><source>results.scent.title</source><translation>Auswahl: %@</translation></message>
    <message><source>explore.water.title</source><translation>Aquatisch</translation></message>
    <message><source>explore.water.body</source><translation>Klar und luftig wie eine Meeresbrise: aquatische und ozonige Noten bringen die Frische von Wasser und weitem Himmel.</translation></message>
    <message><source>explore.green.title</source><translation>Grün</translation></message>
    <message><source>explore.green.body</source><translation>Knackige Blätter, frisch gemähtes Gras und Galbanum: lebendige, natürliche Düfte mit der Energie eines Frühlingsgartens.</translation></message>
    <message><source>explore.fruity.title</source><translation>Fruchtig</translation></message>
    <message><source>explore.fruity.body</source><translation>Saftig und fröhlich: Pfirsich, Birne, rote Beeren und tropische Früchte für eine strahlende, verspielte Spur.</translation></message>
    <message><source>explore.floral.title</source><translation>Blumig</translation></message>
    <message><source>explore.floral.body</source><translation>Das Herz der Parfümerie: frische Sträuße aus Rose, Jasmin, Pfingstrose und Maiglöckchen.</translation></message>
    <message><source>explore.soft_floral.title</source><translation>Sanft blumig</translation></message>
    <message><source>explore.soft_floral.body</source><translation>Pudrig und zart: sanfte Blüten, Iris und Aldehyde, gehüllt in einen feinen, wohligen Schleier.</translation></message>
    <message><source>explore.floral_oriental.title</source><translation>Blumig orientalisch</translation></message>
    <message><source>explore.floral_oriental.body</source><translation>Üppige weiße Blüten treffen auf warme Gewürze und Amber: strahlend, feminin und unvergesslich.</translation></message>
    <message><source>explore.soft_oriental.title</source><translation>Sanft orientalisch</translation></message>
    <message><source>explore.soft_oriental.body</source><translation>Sanfter Weihrauch, Amber und Vanille mit einem Hauch von Blüten: warm, geborgen und sinnlich.</translation></message>
    <message><source>explore.oriental.title</source><translation>Orientalisch</translation></message>
    <message><source>explore.oriental.body</source><translation>Tief, opulent und exotisch: Harze, Gewürze und Vanille, die auf der Haut leuchten.</translation></message>
    <message><source>explore.woody_oriental.title</source><translation>Holzig orientalisch</translation></message>
    <message><source>explore.woody_oriental.body</source><translation>Kostbare Hölzer mit einem warmen, würzigen Herzen: Sandelholz, Patschuli und Amber in perfekter Balance.</translation></message>
    <message><source>explore.woods.title</source><translation>Holzig</translation></message>
    <message><source>explore.woods.body</source><translation>Zeder, Sandelholz und Vetiver: trockene, elegante Hölzer mit stiller Kraft.</translation></message>
    <message><source>explore.mossy_woods.title</source><translation>Moosig holzig</translation></message>
    <message><source>explore.mossy_woods.body</source><translation>Eichenmoos, Amber und Hölzer: die zeitlose Eleganz des klassischen Chypre.</translation></message>
    <message><source>explore.dry_woods.title</source><translation>Trockene Hölzer</translation></message>
    <message><source>explore.dry_woods.body</source><translation>Rauchige Hölzer, Leder und geröstete Noten: kühn, trocken und voller Charakter.</translation></message>
    <message><source>explore.aromatic.title</source><translation>Aromatisch</translation></message>
    <message><source>explore.aromatic.body</source><translation>Lavendel, Rosmarin, Salbei und frische Kräuter: klar, selbstbewusst und klassisch.</translation></message>
    <message><source>explore.citrus.title</source><translation>Zitrus</translation></message>
    <message><source>explore.citrus.body</source><translation>Bergamotte, Zitrone und Mandarine: spritzig, belebend und voller Sonne.</translation></message>
    <message><source>wheel.see_all</source><translation>ALLE ANSEHEN</translation></message>
    <message><source>fragrance.view_pyramid</source><translation>Duftpyramide ansehen</translation></message>
    <message><source>fragrance.view_bottle</source><translation>Flakon ansehen</translation></message>
    <message><source>fragrance.new_fragrance</source><translation>NEU</translation></message>
    <message><source>fragrance.online_only</source><translation>NUR ONLINE</translation></message>
    <message><source>fragrance.similar_fragrances</source><translation>DAS KÖNNTE IHNEN AUCH GEFALLEN</translation></message>
    <message><source>fragrance.sex.feminine.button_scent</source><translation>Passende Düfte für sie</translation></message>
    <message><source>fragrance.sex.masculine.button_scent</source><translation>Passende Düfte für ihn</translation></message>
    <message><source>fragrance.sex.shared.button_scent</source><translation>Düfte für beide</translation></message>
    <message><source>not_stocked.recommendations.title</source><translation>WIR HABEN ETWAS FÜR SIE</translation></message>
    <message><source>not_stocked.recommended</source><translation>Diesen Duft führen wir in unserem Geschäft nicht, aber unsere Experten empfehlen Ihnen diese ähnlichen Düfte, die Sie heute entdecken können.</translation></message>
    <message><source>not_stocked.new_match</source><translation>ANDERE VORSCHLÄGE</translation></message>
    <message><source>not_stocked.based_on</source><translation>Basierend auf %@</translation></message>
    <message><source>Delicious</source><translation>Köstlich</translation></message>
    <message><source>Earthy</source><translation>Erdig</translation></message>
    <message><source>Elegant</source><translation>Elegant</translation></message>
    <message><source>Fresh</source><translation>Frisch</translation></message>
    <message><source>Fun &amp; Fruity</source><translation>Fruchtig und fröhlich</translation></message>
    <message><source>Romantic</source><translation>Romantisch</translation></message>
    <message><source>Sensual</source><translation>Sinnlich</translation></message>
    <message><source>Suave</source><translation>Kultiviert</translation></message>
    <message><source>share.email</source><translation>E-Mail</translation></message>
    <message><source>share.print</source><translation>Drucken</translation></message>
    <message><source>share.phone</source><translation>Aufs Handy</translation></message>
    <message><source>mail.title</source><translation>Diesen Duft per E-Mail senden</translation></message>
    <message><source>mail.to</source><translation>An</translation></message>
    <message><source>mail.subject</source><translation>Betreff</translation></message>
    <message><source>mail.send</source><translation>Senden</translation></message>
    <message><source>mail.cancel</source><translation>Abbrechen</translation></message>
    <message><source>mail.done</source><translation>Fertig</translation></message>
    <message><source>mail.sending</source><translation>Wird gesendet…</translation></message>
    <message><source>mail.sent</source><translation>Ihre E-Mail wurde gesendet.</translation></message>
    <message><source>mail.not_sent</source><translation>Unser E-Mail-Versand funktioniert gerade nicht. Bitte fragen Sie unser Team.</translation></message>
    <message><source>mail.invalid_recipient</source><translation>Bitte geben Sie eine gültige E-Mail-Adresse ein.</translation></message>
    <message><source>mail.recipient_refused</source><translation>Diese Adresse wurde nicht angenommen. Bitte prüfen Sie sie.</translation></message>
    <message><source>mail.try_later</source><translation>Ihre E-Mail konnte gerade nicht gesendet werden. Bitte versuchen Sie es in einigen Minuten erneut.</translation></message>
    <message><source>print.title</source><translation>Diesen Duft drucken</translation></message>
    <message><source>print.printer</source><translation>Drucker</translation></message>
    <message><source>print.copies</source><translation>Kopien</translation></message>
    <message><source>print.print</source><translation>Drucken</translation></message>
    <message><source>print.cancel</source><translation>Abbrechen</translation></message>
    <message><source>print.no_printer</source><translation>Kein Drucker verfügbar.</translation></message>
    <message><source>print.failed</source><translation>Die Seite konnte nicht gedruckt werden. Bitte fragen Sie unser Team.</translation></message>
    <message><source>print.top_notes</source><translation>Kopfnoten</translation></message>
    <message><source>print.heart_notes</source><translation>Herznoten</translation></message>
    <message><source>print.base_notes</source><translation>Basisnoten</translation></message>
    <message><source>print.accords</source><translation>Akkorde</translation></message>
    <message><source>phone.caption</source><translation>Scannen Sie mit der Kamera Ihres Handys, um diesen Duft auf unserer Website zu öffnen.</translation></message>
    <message><source>fragrance.about_fragrance</source><translation>Über diesen Duft</translation></message>
    <message><source>timeout.title</source><translation>Brauchen Sie mehr Zeit?</translation></message>
    <message><source>timeout.message</source><translation>Das Terminal kehrt in %@ Sekunden zum Startbildschirm zurück.</translation></message>
    <message><source>timeout.more_time</source><translation>Ich brauche mehr Zeit</translation></message>
    <message><source>access.role.button</source><translation>Schaltfläche</translation></message>
    <message><source>access.role.text_field</source><translation>Textfeld</translation></message>
    <message><source>access.role.list</source><translation>Liste</translation></message>
    <message><source>access.role.list_item</source><translation>Listeneintrag</translation></message>
    <message><source>access.role.key</source><translation>Taste</translation></message>
    <message><source>access.role.wheel</source><translation>Rad, mit links und rechts drehen</translation></message>
    <message><source>access.state.selected</source><translation>ausgewählt</translation></message>
    <message><source>access.state.unavailable</source><translation>nicht verfügbar</translation></message>
    <message><source>access.home</source><translation>Startseite</translation></message>
    <message><source>access.share</source><translation>Diese Seite senden oder drucken</translation></message>
    <message><source>access.back</source><translation>Zurück</translation></message>
    <message><source>access.help</source><translation>Pfeiltasten bewegen, Auswahl wählt, Zurück geht zurück, Hilfe wiederholt, wo Sie sind.</translation></message>
    <message><source>access.volume</source><translation>Lautstärke %@ Prozent</translation></message>
    <message><source>access.large_text.on</source><translation>Große Schrift an</translation></message>
    <message><source>access.large_text.off</source><translation>Große Schrift aus</translation></message>
    <message><source>access.screen.intro_view</source><translation>Willkommen</translation></message>
    <message><source>access.screen.home_view</source><translation>Startseite</translation></message>
    <message><source>access.screen.search_view</source><translation>Suche</translation></message>
    <message><source>access.screen.results_view</source><translation>Ergebnisse</translation></message>
    <message><source>access.screen.fragrance_detail_view</source><translation>Duftdetails</translation></message>
    <message><source>access.screen.pyramid_view</source><translation>Duftnoten</translation></message>
    <message><source>access.screen.not_stocked_view</source><translation>Nicht vorrätig</translation></message>
    <message><source>access.screen.wheel_view</source><translation>Duftrad</translation></message>
    <message><source>access.screen.style_view</source><translation>Stile</translation></message>
    <message><source>access.screen.style_fragrances_view</source><translation>Düfte des Stils</translation></message>
    <message><source>access.items</source><translation>%@ Einträge</translation></message>
    <message><source>access.keyboard</source><translation>Tastatur, Auswahl öffnet die Tasten</translation></message>
    <message><source>access.list.resultsTableView</source><translation>Suchergebnisse</translation></message>
    <message><source>access.list.fragrancesCollectionView</source><translation>Düfte</translation></message>
    <message><source>access.list.collectionView</source><translation>Stile</translation></message>
    <message><source>access.list.pyramidTableView</source><translation>Noten</translation></message>
    <message><source>access.mail_recipient</source><translation>Ihre E-Mail-Adresse</translation></message>
    <message><source>access.clear_text</source><translation>Text löschen</translation></message>
    <message><source>access.key_space</source><translation>Leertaste</translation></message>
    <message><source>access.key_backspace</source><translation>Löschen</translation></message>
    <message><source>access.key_hide</source><translation>Tastatur ausblenden</translation></message>
    <message><source>access.key_amp</source><translation>Und-Zeichen</translation></message>
    <message><source>access.key_apos</source><translation>Apostroph</translation></message>
    <message><source>access.key_hyphen</source><translation>Bindestrich</translation></message>
    <message><source>access.key_period</source><translation>Punkt</translation></message>
    <message><source>access.key_at</source><translation>At-Zeichen</translation></message>
    <message><source>access.key_lowbar</source><translation>Unterstrich</translation></message>
</context>
</TS>
