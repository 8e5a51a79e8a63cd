# Unity builds: the sources of a target are compiled a batch at a time, so
# that the toolkit's, the standard library's and the test framework's headers
# are read, and their templates instantiated, once per batch instead of once
# per file (a build from scratch takes about half the processor time). On in
# every build, the developers' as CI's, so that a name two files of one batch
# both define fails where it was written, not first in CI.
#
# Files of one batch share one translation unit: two of them must not define
# the same name in an unnamed namespace, nor one define a macro that another's
# headers use. Such a file is compiled on its own: list it below (path from
# the top of the tree) with the reason, or rename the clashing name.
option(WQ_UNITY_BUILD "Compile each target's sources in batches" ON)
set(CMAKE_UNITY_BUILD ${WQ_UNITY_BUILD})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
if(WQ_UNITY_BUILD)
    # A batch includes its files, and the compiler takes a type in an unnamed
    # namespace of an included file for one in a header shared by several.
    add_compile_options(-Wno-subobject-linkage)
endif()

set(WQ_UNITY_SKIP
    # The X11 headers define names (CursorShape, None, Bool, ...) that Qt's
    # headers use.
    platform/ui/EmbeddedViews.cpp
    platform/ui/X11HotKeys.cpp
    tests/platform/ui/X11Desktop.cpp
    # Names in an unnamed namespace (or file-local) that an earlier file of
    # the same target also defines.
    platform/ui/Dc.cpp                       # HandleOf
    platform/ui/Wnd.cpp                      # HandleOf
    platform/ui/RichEditCtrl.cpp             # ToQ
    quotes/ContractDisplayName.cpp           # LocalDate
    quotes/DlgEmptyQuoteBtn.cpp              # RegisterTemplate
    quotes/DlgMiniHisDynaChart.cpp           # RegisterTemplate
    quotes/DlgModiParams.cpp                 # RegisterTemplate
    quotes/DlgSelTime.cpp                    # RegisterTemplate
    quotes/WndKChart.cpp                     # STRIP_HEIGHT
    quotes/WndQuoteGird.cpp                  # STRIP_HEIGHT
    quotes/DlgSelContract.cpp                # SameKey
    replay/ReplayChartHolder.cpp             # KeyOf
    replay/WndOrderBackPlay.cpp              # KeyOf
    replay/WndOrderBackPlayPaint.cpp         # Triangle
    replay/TradeDetail.cpp                   # kFriday, kSaturday
    replay/UserPageReplies.cpp               # kMinTradeTime
    replay/TickTimeNormalizer.cpp            # kSaturday, kSunday
    replay/TradingMinuteIndex.cpp            # kSaturday
    replay/UserCenterView.cpp                # kTabBarHeight
    shell/MainFrame.cpp                      # kBorder
    shell/DlgFloatFrame.cpp                  # kBorder
    shell/TabPagelensView.cpp                # kTabBarHeight, kTabBarId
    sim/QuoteSession.cpp                     # Trim
    tests/chart/CursorLayerTest.cpp          # Line
    tests/marketdata/MinuteBarBuilder_test.cpp # Bar
    tests/platform/base/FileSystem_test.cpp  # U8
    tests/quotes/FormulaPieces_test.cpp      # DefaultParams
    tests/replay/KLineCache_test.cpp         # At
    tests/replay/OrderBackPlayManager_test.cpp # At
    tests/replay/WndOrderBackPlay_test.cpp   # At
    tests/replay/BiaoZhuParts_test.cpp       # Centre
    tests/shell/QuotePageTest.cpp            # Log
    tests/app/QuoteDetailRecoveryScenario_test.cpp # ButtonInfo (the panel's and the chart's)
    tests/sim/SimModelTest.cpp               # Cst
    tests/widgets/PopupListTest.cpp          # Center
    tests/widgets/WndTabBarTest.cpp          # Center
    tests/widgets/MyMessageBoxTest.cpp       # Press
    trade/DlgTradePanelPaint.cpp             # kBelowBandColour
    widgets/PngBtnToolbar.cpp                # CursorIn
    widgets/WndSpliterTemplate.cpp           # CursorIn
    widgets/WndTabBar.cpp                    # CursorIn
    widgets/PopupList.cpp                    # kBackground, kText
    widgets/CalendarPanel.cpp                # kDay, kText
    widgets/CustomToolbar.cpp                # kHoverTimer
    widgets/MenuBarList.cpp                  # kWidth
    # Functions that two static libraries both define (the market-data
    # centre's copy and the program's): a program that links both takes each
    # from one file, which must stay a member of its own in the library.
    # (The market-data centre's core, tickvault_core, is compiled file by
    # file for the same reason: see WQ_UNITY_OFF.)
    marketdata/ServiceSettings.cpp         # CServiceSettings (also in wqshell_app)
    shell/WebBaseUrl.cpp                   # GetWebBaseUrl, IsHostWithPort
    replay/ReplyHelpers.cpp                # ParseJsonReply
    quotes/ChartSessions.cpp               # TradingDayStart
    # The drawing-file fuzzer compiles these itself, instrumented, and takes
    # the rest of the chart engine from barloom_core.
    chart/DrawingFile.cpp
    chart/Shape.cpp
    chart/ShapeFactory.cpp
    chart/DotShape.cpp
    chart/ShapeCurves.cpp
    chart/ShapeLevels.cpp
    chart/ShapeLines.cpp
    # The quote fixtures' TestMarket is not the history fixtures' one, and
    # BarSeries_test has a RecordingListener of its own.
    tests/marketdata/ContractStoreMap_test.cpp
    tests/marketdata/ContractStore_test.cpp
    tests/marketdata/ListenerLockOrder_test.cpp
    tests/marketdata/RAQutoData_test.cpp
    tests/marketdata/RLTRoter_test.cpp
    tests/marketdata/ReplayBuffer_test.cpp
    tests/marketdata/BarSeries_test.cpp
)

# Targets compiled file by file: a program takes only some of their files
# from the static library (the clients of the market-data centre call
# GetTickvault, which programs that never use them do not have). A target
# whose files share too many names to batch in file order names its own
# groups (marketdata_itests: tests/marketdata/CMakeLists.txt).
set(WQ_UNITY_OFF
    wqcommon
)
# The market-data centre's core: the replay programs link it beside
# wqshell_app and wqreplay, which define GetWebBaseUrl, IsHostWithPort,
# ParseJsonReply and TradingDayStart too, so a batch taken for one of its
# files would bring the others along. The sanitized builds make none of
# those programs, only the centre's own tests, which take the whole core:
# there it is batched like the rest.
if(NOT WQ_SANITIZED)
    list(APPEND WQ_UNITY_OFF tickvault_core)
endif()

function(wq_unity_all)
    if(NOT WQ_UNITY_BUILD)
        return()
    endif()
    set(skip)
    foreach(file ${WQ_UNITY_SKIP})
        list(APPEND skip ${CMAKE_SOURCE_DIR}/${file})
    endforeach()
    wq_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target ${targets})
        if(target IN_LIST WQ_UNITY_OFF)
            set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        foreach(source ${sources})
            if(NOT IS_ABSOLUTE ${source})
                set(source ${dir}/${source})
            endif()
            if(source IN_LIST skip)
                set_source_files_properties(${source} DIRECTORY ${dir} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endforeach()
    endforeach()
endfunction()
