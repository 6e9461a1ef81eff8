#pragma once
// What the spectacle renderer keeps between frames: its live layers, keyed by
// the model object each shows (a creature, window, plot or project), each
// with what its picture was painted from, so the picture is painted anew
// only when that changes; and the media times of its timers.
// Passes not built yet leave their tables empty.

#include "Building/Team.h"
#include "Engine/Geometry.h"
#include "Layer.h"
#include "Overlay/Picture.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SpectacleTables {
    using LayerRef = std::shared_ptr<stage::Layer>;
    using ID = std::int64_t;

    // A layer and what the picture it shows was painted from.
    struct Pictured {
        LayerRef layer;
        PictureKey picture;
    };
    // One drawn grove plant: its sprite, its glow at night, what it shows,
    // the screen it hangs on and its size in points.
    struct PlantLayer {
        LayerRef layer;
        LayerRef glow;
        PictureKey picture;
        std::size_t si = 0;
        stage::Size size;
    };
    struct Pod {
        LayerRef branch;
        LayerRef pod;
        LayerRef rope;
        PictureKey picture;  // the pod's
    };
    struct Summary {
        LayerRef board;
        LayerRef text;
        PictureKey picture;  // the board's and its text's
    };
    struct TopStructure {
        LayerRef art;
        LayerRef ropes;
        PictureKey picture;  // the art's
    };
    struct Notch {
        LayerRef house;
        LayerRef hammock;
        LayerRef ropes;
        PictureKey housePicture;
        PictureKey hammockPicture;
    };
    // A village slot: a house on its island, an item or the mine.
    struct House {
        enum class Kind { house, item, mine };
        Kind kind = Kind::house;
        LayerRef layer;
        LayerRef ground;  // the house's island; an item or the mine has none
        PictureKey picture;
        PictureKey island;
    };
    struct Rail {
        LayerRef rail;
        LayerRef cart;
        PictureKey railPicture;
        PictureKey cartPicture;
    };
    struct Zip {
        LayerRef line;
        LayerRef top;
        LayerRef bottom;
    };
    struct Route {
        LayerRef line;
        double until = 0;
    };
    struct Rope {
        LayerRef line;
        LayerRef hook;
    };
    struct Spirit {
        LayerRef layer;
        stage::Point home;
        std::size_t si = 0;
        double born = 0;
        double phase = 0;
    };

    std::map<ID, PlantLayer> plants;
    std::map<ID, Pictured> brackets;
    std::map<std::string, Pod> podLayers;
    LayerRef liftLayer;
    std::map<ID, Pictured> carryLayers;
    std::map<ID, double> nextMowPuff;
    double nextChimneyPuff = 0;
    double nextNestPuff = 0;
    LayerRef swingLayer;
    std::vector<LayerRef> cornerBranchLayers;
    std::vector<LayerRef> cornerStumpLayers;
    std::map<ID, LayerRef> fireflyLayers;
    std::map<ID, Pictured> moodLayers;
    double nextSeasonDrift = 0;
    std::map<ID, Pictured> propLayers;
    std::map<std::string, Pictured> seedlingLayers;
    std::map<std::string, Pictured> gardenLayers;
    std::map<ID, Summary> summaryLayers;
    double nextMossGust = 0;
    std::map<ID, TopStructure> topStructureLayers;
    std::optional<Notch> notchLayers;
    std::map<ID, double> snapUntil;
    std::map<ID, double> squashUntil;
    std::map<ID, House> houses;
    std::map<ID, Pictured> bridgeLayers;
    std::map<ID, Pictured> stairLayers;
    std::map<ID, Rail> railLayers;
    std::map<ID, double> nextCartSpark;
    std::map<ID, Zip> zipLayers;
    std::map<ID, Route> routeLayers;
    std::map<ID, LayerRef> pulleyLayers;
    std::map<ID, Pictured> chestLayers;
    std::map<ID, LayerRef> flagLayers;
    std::map<ID, Pictured> stackLayers;
    std::map<ID, Pictured> signLayers;
    std::map<std::string, Pictured> mossLayers;
    std::map<ID, Pictured> planLayers;
    std::map<ID, Pictured> packLayers;
    double lastMoss = 0;
    std::map<ID, Vec2> windowPrev;
    std::map<ID, double> windowSway;
    std::map<ID, double> nextShed;
    std::map<std::string, Pictured> snowLayers;
    std::map<ID, Pictured> snowmanLayers;
    std::map<ID, LayerRef> leafLayers;
    double lastWeatherTick = 0;
    double lastSnowCaps = 0;
    double splashBudget = 0;
    double flakeBudget = 0;
    double nextDrip = 0;
    std::map<ID, Rope> ropes;
    std::map<ID, double> nextHouseSmoke;
    std::map<ID, Pictured> pennants;
    std::vector<LayerRef> balls;
    std::map<ID, LayerRef> shards;
    LayerRef emitter;
    // Media time at which each thrown creature began to spin.
    std::map<ID, double> spinning;
    std::map<ID, LayerRef> gliders;
    std::vector<Spirit> spirits;
    double nextSpirit = 0;
    double nextGust = 0;
    LayerRef pot;
    LayerRef kiteLayer;
    LayerRef kiteString;
    std::optional<Pictured> pathLayer;
    LayerRef merchantLayer;
    LayerRef ferryLayer;

    // Every layer held, with its table, its key in that table (empty for a
    // single layer, the index for a list) and its part of a many-layer entry
    // (empty for the entry's only layer). Absent layers are skipped.
    using Visitor = std::function<void(std::string_view table, const std::string& key, std::string_view part,
                                       const LayerRef& layer)>;
    void visitLayers(const Visitor& visit) const;
};
