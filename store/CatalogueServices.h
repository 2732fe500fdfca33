#pragma once

#include "store/AccordFragranceLinkManager.h"
#include "store/AccordManager.h"
#include "store/BrandManager.h"
#include "store/DataUpdateManager.h"
#include "store/ExploreManager.h"
#include "store/FamilyManager.h"
#include "store/FragranceManager.h"
#include "store/NoteConsolidatedManager.h"
#include "store/NoteManager.h"
#include "store/PyramidFragranceLinkManager.h"
#include "store/PyramidManager.h"
#include "store/RecommendationManager.h"
#include "store/StoryManager.h"
#include "store/StyleManager.h"

namespace kivo {

// The catalogue's query services that screens and the tour read through, one
// of each. Every instance of a service class shares that class's statements
// and the one connection, so holding them here costs nothing; it says in one
// place what a screen may ask of the catalogue.
//
// Ownership: owns its services; held by the kiosk's services object.
// Threads: main thread, like the screens that use it (each call takes the
// connection's lock).
struct CatalogueServices {
    FragranceManager fragrances;
    BrandManager brands;
    FamilyManager families;
    NoteManager notes;
    NoteConsolidatedManager consolidatedNotes;
    StoryManager stories;
    StyleManager styles;
    RecommendationManager recommendations;
    PyramidManager pyramids;
    PyramidFragranceLinkManager pyramidLinks;
    AccordManager accords;
    AccordFragranceLinkManager accordLinks;
    ExploreManager explore;
    DataUpdateManager dataUpdates;
};

}  // namespace kivo
